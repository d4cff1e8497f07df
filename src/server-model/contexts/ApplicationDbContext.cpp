/*
 * Assembles the identity store's model and connects each context object to it. The constructor
 * hands the shared model from BuiltModel to the base class and then binds the sets, while
 * OnModelCreating fills a builder in a fixed order: base configuration, Declare functions,
 * Configure functions.
 */
#include "server-model/contexts/ApplicationDbContext.h"

#include <utility>

#include "server-model/contexts/ApplicationDbContextConfigurations.h"
#include "server-model/modeling/ContextModel.h"

namespace Velmora::ServerModel::Identity {

ApplicationDbContext::ApplicationDbContext(Modeling::DbContextOptions<ApplicationDbContext> options)
    : IdentityDbContext(std::move(options), BuiltModel()) {
    Modeling::BindContextSets(*this, GetModel());
}

const Modeling::Model& ApplicationDbContext::BuiltModel() {
    // A function-local static is initialised once, even under concurrent first calls, and later
    // contexts reuse the same model. The base class receives a reference to it, so it must not
    // become a temporary.
    static const Modeling::Model model = Modeling::BuildContextModel<ApplicationDbContext>();
    return model;
}

void ApplicationDbContext::OnModelCreating(Modeling::ModelBuilder& builder) {
    using namespace Configurations;
    IdentityDbContext::OnModelCreating(builder);

    // The builders are held in named variables because the Declare functions take a non-const
    // reference, which a temporary cannot bind to.
    auto refreshTokens = builder.Entity<RefreshToken>();
    DeclareRefreshToken(refreshTokens);
    auto revokedTokens = builder.Entity<RevokedToken>();
    DeclareRevokedToken(revokedTokens);
    auto deviceTokens = builder.Entity<UserDeviceToken>();
    DeclareUserDeviceToken(deviceTokens);
    auto eventContents = builder.Entity<InAppEventContent>();
    DeclareInAppEventContent(eventContents);
    auto contestEntries = builder.Entity<Zentra2026ContestEntry>();
    DeclareZentra2026ContestEntry(contestEntries);

    builder.ApplyConfiguration(&ConfigureDownloadClickEvent);
    builder.ApplyConfiguration(&ConfigureUserDeviceToken);
    builder.ApplyConfiguration(&ConfigureInAppEventContent);
    builder.ApplyConfiguration(&ConfigureZentra2026ContestEntry);
}

}  // namespace Velmora::ServerModel::Identity
