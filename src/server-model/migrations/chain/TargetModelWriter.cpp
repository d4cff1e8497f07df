/*
 * Turns the column lists of a migration into a complete target model of the identity store.
 * TargetModelWriter::Write sets the model-wide annotations, then declares the entities one group
 * at a time, and last links them by foreign keys. Each entity goes through Declare, which adds its
 * columns, after which the caller sets key, indexes and table name. Only the product version and
 * the two column lists vary between migrations, so an edit to anything else here changes the
 * target model of every migration that calls Write, including those applied long ago.
 */
#include "server-model/migrations/chain/TargetModelWriter.h"

#include <string>

#include "server-model/ModelNames.h"
#include "server-model/migrations/MigrationNames.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Modeling::DeleteBehavior;
using Modeling::ModelBuilder;
using Modeling::NamedEntityTypeBuilder;
using enum Modeling::ValueKind;
using enum Nullability;
using enum ColumnRole;
namespace Types = Names::ColumnTypes;
namespace Entities = Names::Entities;
namespace Tables = ServerModel::Names::Tables;

// Applies one row of a column table at a time, in the order given. A column has a single role, so
// it can't be both a concurrency token and an identity key.
void DeclareColumns(NamedEntityTypeBuilder& entity, std::span<const TargetColumn> columns) {
    for (const auto& column : columns) {
        // The nullable flag here and IsRequired below both come from the same field, so they can't
        // contradict each other.
        auto property = entity.Property(column.Name, column.Kind, column.Null == Optional);
        if (column.Role == ConcurrencyToken) property.IsConcurrencyToken();
        if (column.Role == RowVersion) property.IsRowVersion();
        property.IsRequired(column.Null == Required);
        if (column.Role == IdentityKey) {
            property.UseIdentityColumn(Names::Annotations::IdentitySeedValue,
                                       Names::Annotations::IdentityIncrementValue);
        }
        // The length is set apart from the column type, and nothing compares the two: a row with
        // nvarchar(256) has to state 256 as well. Where no length is given, as for the
        // 450-character keys, only the column type carries the limit.
        if (column.MaxLength) property.HasMaxLength(*column.MaxLength);
        property.HasColumnType(column.Type);
    }
}

// Returns the entity builder so that the caller can go on with the key, the indexes and the table,
// which differ from entity to entity.
NamedEntityTypeBuilder Declare(ModelBuilder& builder, std::string_view entityName,
                               std::span<const TargetColumn> columns) {
    auto entity = builder.Entity(entityName);
    DeclareColumns(entity, columns);
    return entity;
}

void Users(ModelBuilder& builder, std::span<const TargetColumn> columns) {
    auto users = Declare(builder, Entities::ApplicationUser, columns);
    users.HasKey({"Id"});
    // Not unique: the schema lets two users share a normalized email, unlike the user name below.
    users.HasIndex({"NormalizedEmail"}).HasDatabaseName(ServerModel::Names::Indexes::UserEmail);
    // The column is nullable, and SQL Server treats nulls as equal in a unique index, so the
    // filter decides whether several users without a name can coexist.
    users.HasIndex({"NormalizedUserName"})
        .IsUnique()
        .HasDatabaseName(ServerModel::Names::Indexes::UserName)
        .HasFilter(ServerModel::Names::Sql::UserNameIndexFilter);
    users.ToTable(Tables::Users);
}

// UserId is an ordinary text column here: refresh tokens get no index and no relationship to the
// users table.
void RefreshTokens(ModelBuilder& builder, std::span<const TargetColumn> columns) {
    auto tokens = Declare(builder, Entities::RefreshToken, columns);
    tokens.HasKey({"Id"});
    tokens.ToTable(Names::Tables::RefreshTokens);
}

// Needs no column list from the caller, because this table has the same three columns in every
// target model.
void RevokedTokens(ModelBuilder& builder) {
    static constexpr TargetColumn kColumns[] = {
        {"Id", Int32, Types::Int, Required, std::nullopt, IdentityKey},
        {"RevokedAt", DateTime, Types::DateTime2, Required},
        {"Token", String, Types::NVarCharMax, Required},
    };
    auto revoked = Declare(builder, Entities::RevokedToken, kColumns);
    revoked.HasKey({"Id"});
    revoked.ToTable(Names::Tables::RevokedTokens);
}

// Declares the six tables whose shape is the same for each migration. Id columns and the columns
// that refer to them share the type nvarchar(450), since both sides of a SQL Server foreign key
// must have the same type and length.
void IdentityPlatformTables(ModelBuilder& builder) {
    static constexpr TargetColumn kRoles[] = {
        {"Id", String, Types::NVarChar450, Required},
        {"ConcurrencyStamp", String, Types::NVarCharMax, Optional, std::nullopt, ConcurrencyToken},
        {"Name", String, Types::NVarChar256, Optional, 256},
        {"NormalizedName", String, Types::NVarChar256, Optional, 256},
    };
    auto roles = Declare(builder, Entities::IdentityRole, kRoles);
    roles.HasKey({"Id"});
    roles.HasIndex({"NormalizedName"})
        .IsUnique()
        .HasDatabaseName(ServerModel::Names::Indexes::RoleName)
        .HasFilter(ServerModel::Names::Sql::RoleNameIndexFilter);
    roles.ToTable(Tables::Roles);

    static constexpr TargetColumn kRoleClaims[] = {
        {"Id", Int32, Types::Int, Required, std::nullopt, IdentityKey},
        {"ClaimType", String, Types::NVarCharMax, Optional},
        {"ClaimValue", String, Types::NVarCharMax, Optional},
        {"RoleId", String, Types::NVarChar450, Required},
    };
    auto roleClaims = Declare(builder, Entities::IdentityRoleClaim, kRoleClaims);
    roleClaims.HasKey({"Id"});
    // Backs the foreign key to the roles, so that finding or deleting the claims of one role needs
    // no scan of the table.
    roleClaims.HasIndex({"RoleId"});
    roleClaims.ToTable(Tables::RoleClaims);

    static constexpr TargetColumn kUserClaims[] = {
        {"Id", Int32, Types::Int, Required, std::nullopt, IdentityKey},
        {"ClaimType", String, Types::NVarCharMax, Optional},
        {"ClaimValue", String, Types::NVarCharMax, Optional},
        {"UserId", String, Types::NVarChar450, Required},
    };
    auto userClaims = Declare(builder, Entities::IdentityUserClaim, kUserClaims);
    userClaims.HasKey({"Id"});
    userClaims.HasIndex({"UserId"});
    userClaims.ToTable(Tables::UserClaims);

    static constexpr TargetColumn kUserLogins[] = {
        {"LoginProvider", String, Types::NVarChar450, Required},
        {"ProviderKey", String, Types::NVarChar450, Required},
        {"ProviderDisplayName", String, Types::NVarCharMax, Optional},
        {"UserId", String, Types::NVarChar450, Required},
    };
    auto userLogins = Declare(builder, Entities::IdentityUserLogin, kUserLogins);
    // A provider and its key together identify one login, so an external account belongs to a
    // single user, while a user can have several logins.
    userLogins.HasKey({"LoginProvider", "ProviderKey"});
    userLogins.HasIndex({"UserId"});
    userLogins.ToTable(Tables::UserLogins);

    static constexpr TargetColumn kUserRoles[] = {
        {"UserId", String, Types::NVarChar450, Required},
        {"RoleId", String, Types::NVarChar450, Required},
    };
    auto userRoles = Declare(builder, Entities::IdentityUserRole, kUserRoles);
    userRoles.HasKey({"UserId", "RoleId"});
    // The primary key starts with UserId and can't serve a search by role alone, hence this extra
    // index.
    userRoles.HasIndex({"RoleId"});
    userRoles.ToTable(Tables::UserRoles);

    static constexpr TargetColumn kUserTokens[] = {
        {"UserId", String, Types::NVarChar450, Required},
        {"LoginProvider", String, Types::NVarChar450, Required},
        {"Name", String, Types::NVarChar450, Required},
        {"Value", String, Types::NVarCharMax, Optional},
    };
    auto userTokens = Declare(builder, Entities::IdentityUserToken, kUserTokens);
    // Holds one value per user, provider and name. No separate index on UserId is needed, because
    // the key already starts with it.
    userTokens.HasKey({"UserId", "LoginProvider", "Name"});
    userTokens.ToTable(Tables::UserTokens);
}

// Every relationship is required, without navigations, and deletes in cascade.
void Relationship(ModelBuilder& builder, std::string_view dependent, std::string_view principal,
                  const std::string& foreignKey) {
    // The dependent holds the foreign key and the principal is the row it points to. Deleting the
    // principal deletes its dependents, never the other way round.
    builder.Entity(dependent)
        .HasOne(principal)
        .WithMany()
        .HasForeignKey({foreignKey})
        .OnDelete(DeleteBehavior::Cascade)
        .IsRequired();
}

void Relationships(ModelBuilder& builder) {
    Relationship(builder, Entities::IdentityRoleClaim, Entities::IdentityRole, "RoleId");
    Relationship(builder, Entities::IdentityUserClaim, Entities::ApplicationUser, "UserId");
    Relationship(builder, Entities::IdentityUserLogin, Entities::ApplicationUser, "UserId");
    // A user-role row depends on both a role and a user: deleting either one removes the link and
    // leaves the other side in place.
    Relationship(builder, Entities::IdentityUserRole, Entities::IdentityRole, "RoleId");
    Relationship(builder, Entities::IdentityUserRole, Entities::ApplicationUser, "UserId");
    Relationship(builder, Entities::IdentityUserToken, Entities::ApplicationUser, "UserId");
}

}  // namespace

void TargetModelWriter::Write(ModelBuilder& builder, std::string_view productVersion,
                              std::span<const TargetColumn> users,
                              std::span<const TargetColumn> refreshTokens) {
    // The only annotation that differs between migrations; the three below are constants, and the
    // seed and increment are the same values that each identity column receives.
    builder.HasAnnotation(std::string(Names::Annotations::ProductVersion),
                          std::string(productVersion));
    builder.HasAnnotation(std::string(Names::Annotations::MaxIdentifierLength),
                          Names::Annotations::MaxIdentifierLengthValue);
    builder.HasAnnotation(std::string(Names::Annotations::IdentitySeed),
                          Names::Annotations::IdentitySeedValue);
    builder.HasAnnotation(std::string(Names::Annotations::IdentityIncrement),
                          Names::Annotations::IdentityIncrementValue);
    Users(builder, users);
    RefreshTokens(builder, refreshTokens);
    RevokedTokens(builder);
    IdentityPlatformTables(builder);
    // Comes last, when all the entities it names have been declared with their columns and keys.
    Relationships(builder);
}

}  // namespace Velmora::ServerModel::Migrations
