/*
 * Declares the account tables, their keys, indexes and cascading links on a model builder that
 * addresses entities by name. Apply is the entry point: it hands users and roles to the two
 * helpers, configures the five dependent tables itself, and finally stamps one step number on
 * every entity it touched. The member entity arrives as a name because its C++ type is known only
 * to the caller.
 */
#include "server-model/identity-store/IdentityStoreConfiguration.h"

#include <string>

#include "server-model/ModelNames.h"
#include "server-model/identity-store/IdentityRole.h"
#include "server-model/identity-store/IdentityRoleClaim.h"
#include "server-model/identity-store/IdentityUserClaim.h"
#include "server-model/identity-store/IdentityUserLogin.h"
#include "server-model/identity-store/IdentityUserRole.h"
#include "server-model/identity-store/IdentityUserToken.h"
#include "server-model/modeling/EntityTypeBuilder.h"

namespace Velmora::ServerModel::IdentityStore {
namespace {

using Modeling::DeleteBehavior;
using Modeling::EntityTypeName;
using Modeling::ModelBuilder;
using Modeling::NamedEntityTypeBuilder;
namespace Tables = Names::Tables;

// Bounds the name and email columns, plain and normalized; SQL Server cannot use an unbounded text
// column as an index key.
constexpr int kNameLength = 256;

// A required relationship without navigations that deletes the dependents with the principal.
void ReferencesWithCascade(NamedEntityTypeBuilder& dependent, std::string_view principal,
                           const std::string& column) {
    // IsRequired makes the link mandatory even though the foreign key members are std::optional in
    // the C++ types.
    dependent.HasOne(principal).WithMany().HasForeignKey({column}).IsRequired().OnDelete(
        DeleteBehavior::Cascade);
}

void ConfigureUsers(NamedEntityTypeBuilder users) {
    users.ToTable(Tables::Users);
    users.HasKey({"Id"});
    // Not unique, unlike the user name index below, so this model lets two accounts share a
    // normalized email.
    users.HasIndex({"NormalizedEmail"}).HasDatabaseName(Names::Indexes::UserEmail);
    // Uniqueness holds just among the rows that the filter admits.
    users.HasIndex({"NormalizedUserName"})
        .IsUnique()
        .HasDatabaseName(Names::Indexes::UserName)
        .HasFilter(Names::Sql::UserNameIndexFilter);
    users.Property("ConcurrencyStamp").IsConcurrencyToken();
    for (const char* column : {"Email", "NormalizedEmail", "NormalizedUserName", "UserName"}) {
        users.Property(column).HasMaxLength(kNameLength);
    }
}

void ConfigureRoles(NamedEntityTypeBuilder roles) {
    roles.ToTable(Tables::Roles);
    roles.HasKey({"Id"});
    roles.HasIndex({"NormalizedName"})
        .IsUnique()
        .HasDatabaseName(Names::Indexes::RoleName)
        .HasFilter(Names::Sql::RoleNameIndexFilter);
    roles.Property("ConcurrencyStamp").IsConcurrencyToken();
    roles.Property("Name").HasMaxLength(kNameLength);
    roles.Property("NormalizedName").HasMaxLength(kNameLength);
}

}  // namespace

void IdentityStoreConfiguration::Apply(ModelBuilder& builder, std::string_view userEntity) {
    const std::string role(EntityTypeName<IdentityRole>());
    ConfigureUsers(builder.Entity(userEntity));
    ConfigureRoles(builder.Entity<IdentityRole>().Named());

    auto roleClaims = builder.Entity<IdentityRoleClaim>().Named();
    roleClaims.ToTable(Tables::RoleClaims);
    roleClaims.HasIndex({"RoleId"});
    ReferencesWithCascade(roleClaims, role, "RoleId");

    auto userClaims = builder.Entity<IdentityUserClaim>().Named();
    userClaims.ToTable(Tables::UserClaims);
    userClaims.HasIndex({"UserId"});
    ReferencesWithCascade(userClaims, userEntity, "UserId");

    auto logins = builder.Entity<IdentityUserLogin>().Named();
    logins.ToTable(Tables::UserLogins);
    // The pair is the key, so one external identity can belong to at most one account, while an
    // account may have several logins.
    logins.HasKey({"LoginProvider", "ProviderKey"});
    logins.HasIndex({"UserId"});
    ReferencesWithCascade(logins, userEntity, "UserId");

    auto userRoles = builder.Entity<IdentityUserRole>().Named();
    userRoles.ToTable(Tables::UserRoles);
    // Roles r1 and r2 of user u1 are the rows (u1, r1) and (u1, r2); a second (u1, r1) breaks the
    // key. The key leads with UserId, so only RoleId needs an index of its own.
    userRoles.HasKey({"UserId", "RoleId"});
    userRoles.HasIndex({"RoleId"});
    ReferencesWithCascade(userRoles, role, "RoleId");
    ReferencesWithCascade(userRoles, userEntity, "UserId");

    auto tokens = builder.Entity<IdentityUserToken>().Named();
    tokens.ToTable(Tables::UserTokens);
    tokens.HasKey({"UserId", "LoginProvider", "Name"});
    ReferencesWithCascade(tokens, userEntity, "UserId");

    // Taken once, outside the loop, so that all the entities record the same step.
    const int step = builder.NextConfigurationStep();
    // A table added to this configuration must be listed here too, or it will not carry the step.
    const std::string configured[] = {std::string(userEntity),
                                      role,
                                      std::string(EntityTypeName<IdentityRoleClaim>()),
                                      std::string(EntityTypeName<IdentityUserClaim>()),
                                      std::string(EntityTypeName<IdentityUserLogin>()),
                                      std::string(EntityTypeName<IdentityUserRole>()),
                                      std::string(EntityTypeName<IdentityUserToken>())};
    for (const auto& entity : configured) {
        builder.Metadata().GetEntity(entity).ConfigurationStep = step;
    }
}

}  // namespace Velmora::ServerModel::IdentityStore
