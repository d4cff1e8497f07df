/*
 * Builds the model of VelmoraContext once per process and hands it to each context that is
 * constructed. The constructor passes this shared model to the base class and then binds the
 * entity sets to it, while OnModelCreating supplies the configuration steps to a model builder.
 * The shared model is const, so contexts can read it side by side.
 */
#include "server-model/contexts/VelmoraContext.h"

#include <utility>

#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/ContextModel.h"

namespace Velmora::ServerModel::Models {

VelmoraContext::VelmoraContext(Modeling::DbContextOptions<VelmoraContext> options)
    : DbContext(std::move(options), BuiltModel()) {
    // Binding waits for the constructor body because the DbSet members are constructed after the
    // base class; while the base is being initialized they do not exist yet.
    Modeling::BindContextSets(*this, GetModel());
}

const Modeling::Model& VelmoraContext::BuiltModel() {
    // A function-local static is initialized once even when threads race for the first call, and a
    // build that throws is tried again on the next call. Building must not construct a
    // VelmoraContext, since its constructor would re-enter this initialization.
    static const Modeling::Model model = Modeling::BuildContextModel<VelmoraContext>();
    return model;
}

void VelmoraContext::OnModelCreating(Modeling::ModelBuilder& builder) {
    using namespace Configurations;
    // The function pointer's type names the entity: ConfigureAgreement takes a
    // Builder<Agreement>&. A type without a step, such as ResourceFigure, still has a set but gets
    // no settings from this method.
    builder.ApplyConfiguration(&ConfigureAgreement);
    builder.ApplyConfiguration(&ConfigureAgreementTranslation);
    builder.ApplyConfiguration(&ConfigureAnnouncement);
    builder.ApplyConfiguration(&ConfigureAnnouncementRead);
    builder.ApplyConfiguration(&ConfigureAnnouncementTranslation);
    builder.ApplyConfiguration(&ConfigureAspNetUser);
    builder.ApplyConfiguration(&ConfigureAspNetUserDeletionRequest);
    builder.ApplyConfiguration(&ConfigureBannedUser);
    builder.ApplyConfiguration(&ConfigureCitationHistory);
    builder.ApplyConfiguration(&ConfigureMessage);
    builder.ApplyConfiguration(&ConfigureMessageImage);
    builder.ApplyConfiguration(&ConfigureMessageStatistic);
    builder.ApplyConfiguration(&ConfigureResource);
    builder.ApplyConfiguration(&ConfigureResourceAccessLog);
    builder.ApplyConfiguration(&ConfigureResourceCategory);
    builder.ApplyConfiguration(&ConfigureResourceCategoryRelationship);
    builder.ApplyConfiguration(&ConfigureResourceVersion);
    builder.ApplyConfiguration(&ConfigureThread);
    builder.ApplyConfiguration(&ConfigureTrendingTopic);
    builder.ApplyConfiguration(&ConfigureTrendingTopicTranslation);
    builder.ApplyConfiguration(&ConfigureUserAgreement);
    builder.ApplyConfiguration(&ConfigureUserDeviceInfo);
    builder.ApplyConfiguration(&ConfigureSharedMessage);
    builder.ApplyConfiguration(&ConfigureBadgeDefinition);
    builder.ApplyConfiguration(&ConfigureUserBadge);
    builder.ApplyConfiguration(&ConfigureUserGamificationProfile);
    builder.ApplyConfiguration(&ConfigurePointsHistory);
    builder.ApplyConfiguration(&ConfigureUserContribution);
    builder.ApplyConfiguration(&ConfigureResourceFigureAnnotation);
    builder.ApplyConfiguration(&ConfigureUnverifiedClaim);
    builder.ApplyConfiguration(&ConfigureRetrievalCandidateReview);
    builder.ApplyConfiguration(&ConfigureEngagementEvent);
}

}  // namespace Velmora::ServerModel::Models
