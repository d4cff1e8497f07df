/*
 * Builds the whole identity database model in code, table by table, through the name-based
 * builders. BuildModel sets the model's annotations, runs one function per table, and links the
 * tables with foreign keys last, since a foreign key can only name properties that are already
 * declared. Within a table the same holds: properties come first, then the key and indexes that
 * refer to them. Text properties start out nullable, so a required one says so unless it belongs
 * to the key.
 */
#include "server-model/snapshot/ApplicationDbContextModelSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>

#include "server-model/ModelNames.h"
#include "server-model/migrations/MigrationNames.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Modeling::DateTime;
using Modeling::DateTimeOffset;
using Modeling::DeleteBehavior;
using Modeling::ModelBuilder;
using Text = std::string;
using OptionalDateTime = std::optional<DateTime>;
namespace Types = Names::ColumnTypes;
namespace Entities = Names::Entities;
namespace Sql = ServerModel::Names::Sql;
namespace Tables = ServerModel::Names::Tables;
namespace Indexes = ServerModel::Names::Indexes;

// The same two constants feed the model annotations and every identity column, so both always
// state the same seed and increment.
constexpr auto kSeed = Names::Annotations::IdentitySeedValue;
constexpr auto kIncrement = Names::Annotations::IdentityIncrementValue;

// Declares the integer Id column but does not make it the key; each caller still calls HasKey
// after it.
void IdentityKey(Modeling::NamedEntityTypeBuilder& entity) {
    entity.Property<std::int32_t>("Id").ValueGeneratedOnAdd().HasColumnType(Types::Int);
    // Id already exists with the same kind here, so this reopens it and adds no second property.
    entity.Property<std::int32_t>("Id").UseIdentityColumn(kSeed, kIncrement);
}

void DownloadClickEvents(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::DownloadClickEvent);
    IdentityKey(b);
    // HasDefaultValueSql sets only the default, so generation on insert has to be stated
    // separately.
    b.Property<DateTime>("ClickedAt")
        .ValueGeneratedOnAdd()
        .HasColumnType(Types::DateTime2)
        .HasDefaultValueSql(Sql::IdentityClickTimeDefault);
    // Text is nullable by its traits; without IsRequired this column would accept null.
    b.Property<Text>("Platform").IsRequired().HasMaxLength(50).HasColumnType(Types::NVarChar50);
    // Only the column type bounds this one; no MaxLength facet is set, unlike on Platform.
    b.Property<Text>("UserId").IsRequired().HasColumnType(Types::NVarChar450);
    b.HasKey({"Id"});
    b.HasIndex({"Platform"});
    // UserId is indexed for lookups, but BuildModel adds no foreign key from this table to the
    // users.
    b.HasIndex({"UserId"});
    b.ToTable(Names::Tables::DownloadClickEvents);
}

void UserDeviceTokens(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::UserDeviceToken);
    IdentityKey(b);
    b.Property<Text>("AspNetUserId")
        .IsRequired()
        .HasMaxLength(450)
        .HasColumnType(Types::NVarChar450);
    b.Property<Text>("FcmToken").IsRequired().HasMaxLength(512).HasColumnType(Types::NVarChar512);
    b.Property<Text>("Platform").IsRequired().HasMaxLength(20).HasColumnType(Types::NVarChar20);
    // From here on, text without IsRequired may be null, so a device can be stored without these
    // details.
    b.Property<Text>("AppVersion").HasMaxLength(40).HasColumnType(Types::NVarChar40);
    b.Property<Text>("DeviceModel").HasMaxLength(100).HasColumnType(Types::NVarChar100);
    b.Property<Text>("InstallId").HasMaxLength(100).HasColumnType(Types::NVarChar100);
    b.Property<Text>("Timezone").HasMaxLength(80).HasColumnType(Types::NVarChar80);
    b.Property<Text>("Locale").HasMaxLength(16).HasColumnType(Types::NVarChar16);
    // A plain bool is not nullable by its traits, so it needs no IsRequired.
    b.Property<bool>("IsActive").HasColumnType(Types::Bit);
    b.Property<bool>("IsEnabled").HasColumnType(Types::Bit);
    b.Property<DateTime>("CreatedUtc")
        .ValueGeneratedOnAdd()
        .HasColumnType(Sql::IdentityEventDateTimeType)
        .HasDefaultValueSql(Sql::IdentityUtcTimeDefault);
    // The default applies on insert only; later updates have to write the new time themselves.
    b.Property<DateTime>("LastSeenUtc")
        .ValueGeneratedOnAdd()
        .HasColumnType(Sql::IdentityEventDateTimeType)
        .HasDefaultValueSql(Sql::IdentityUtcTimeDefault);
    b.Property<Text>("DisabledReason").HasMaxLength(60).HasColumnType(Types::NVarChar60);
    b.HasKey({"Id"});
    b.HasIndex({"AspNetUserId"});
    b.HasIndex({"LastSeenUtc"});
    // The pair is unique, not the token: one token may be stored for two users, but not twice for
    // the same user.
    b.HasIndex({"AspNetUserId", "FcmToken"}).IsUnique();
    b.ToTable(Names::Tables::UserDeviceTokens);
}

void InAppEventContents(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::InAppEventContent);
    IdentityKey(b);
    b.Property<Text>("EventKey").IsRequired().HasMaxLength(64).HasColumnType(Types::NVarChar64);
    // Required together with a default: an insert that leaves the column out gets the default,
    // while an explicit null is refused.
    b.Property<Text>("Locale")
        .IsRequired()
        .ValueGeneratedOnAdd()
        .HasMaxLength(10)
        .HasColumnType(Types::NVarChar10)
        .HasDefaultValue(Text());
    b.Property<Text>("ContentJson").IsRequired().HasColumnType(Types::NVarCharMax);
    b.Property<DateTime>("UpdatedUtc")
        .ValueGeneratedOnAdd()
        .HasColumnType(Sql::IdentityEventDateTimeType)
        .HasDefaultValueSql(Sql::IdentityUtcTimeDefault);
    b.Property<Text>("UpdatedBy").HasMaxLength(256).HasColumnType(Types::NVarChar256);
    b.HasKey({"Id"});
    // Allows one row per event and locale: a second locale for the same key fits, a repeat of the
    // same pair does not.
    b.HasIndex({"EventKey", "Locale"}).IsUnique();
    b.ToTable(Names::Tables::InAppEventContents);
}

void Zentra2026ContestEntries(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::Zentra2026ContestEntry);
    IdentityKey(b);
    b.Property<Text>("AspNetUserId")
        .IsRequired()
        .HasMaxLength(450)
        .HasColumnType(Types::NVarChar450);
    b.Property<Text>("ContestKey").IsRequired().HasMaxLength(64).HasColumnType(Types::NVarChar64);
    // An 8-bit unsigned integer maps to the Byte kind, which is not nullable.
    b.Property<std::uint8_t>("Status").HasColumnType(Types::TinyInt);
    b.Property<DateTime>("EnteredUtc")
        .ValueGeneratedOnAdd()
        .HasColumnType(Sql::IdentityEventDateTimeType)
        .HasDefaultValueSql(Sql::IdentityUtcTimeDefault);
    b.Property<Text>("EnteredAppType").HasMaxLength(50).HasColumnType(Types::NVarChar50);
    // The optional type makes the column nullable. With no default either, an insert that omits
    // the time leaves it null.
    b.Property<OptionalDateTime>("MobileSignInDetectedUtc")
        .HasColumnType(Sql::IdentityEventDateTimeType);
    b.Property<OptionalDateTime>("EligibleUtc").HasColumnType(Sql::IdentityEventDateTimeType);
    b.HasKey({"Id"});
    // A user can enter each contest once, but may have entries in several contests.
    b.HasIndex({"AspNetUserId", "ContestKey"}).IsUnique();
    // ContestKey leads, so the index serves a search by contest alone as well as by contest and
    // status.
    b.HasIndex({"ContestKey", "Status"});
    b.ToTable(Names::Tables::Zentra2026ContestEntries);
}

void Users(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::ApplicationUser);
    // The id is text and has no generation setting, so the writer supplies it. It starts out
    // nullable, and HasKey below makes it required.
    b.Property<Text>("Id").HasColumnType(Types::NVarChar450);
    b.Property<std::int32_t>("AccessFailedCount").HasColumnType(Types::Int);
    b.Property<OptionalDateTime>("BirthDate").HasColumnType(Types::DateTime2);
    // A concurrency token that the database does not generate, unlike the row version in
    // RefreshTokens; the writer has to change it on each update.
    b.Property<Text>("ConcurrencyStamp").IsConcurrencyToken().HasColumnType(Types::NVarCharMax);
    b.Property<Text>("Country").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("CustomOutputFormatInstruction").HasColumnType(Types::NVarCharMax);
    b.Property<DateTime>("DateCreated").HasColumnType(Types::DateTime2);
    b.Property<Text>("Email").HasMaxLength(256).HasColumnType(Types::NVarChar256);
    b.Property<bool>("EmailConfirmed").HasColumnType(Types::Bit);
    b.Property<Text>("ExternalUserId").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("FirstName").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("FullName").HasColumnType(Types::NVarCharMax);
    b.Property<bool>("GamificationEnabled").HasColumnType(Types::Bit);
    b.Property<Text>("Gender").HasColumnType(Types::NVarCharMax);
    b.Property<DateTime>("LastLoginDate").HasColumnType(Types::DateTime2);
    b.Property<Text>("LastName").HasColumnType(Types::NVarCharMax);
    b.Property<bool>("LockoutEnabled").HasColumnType(Types::Bit);
    b.Property<std::optional<DateTimeOffset>>("LockoutEnd").HasColumnType(Types::DateTimeOffset);
    b.Property<Text>("MemberCategory").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("MemberType").HasColumnType(Types::NVarCharMax);
    // The normalized columns have bounded types because both are indexed below, and SQL Server
    // does not accept a max-length column as an index key.
    b.Property<Text>("NormalizedEmail").HasMaxLength(256).HasColumnType(Types::NVarChar256);
    b.Property<Text>("NormalizedUserName").HasMaxLength(256).HasColumnType(Types::NVarChar256);
    b.Property<Text>("PasswordHash").HasColumnType(Types::NVarCharMax);
    b.Property<bool>("PersonaPromptingEnabled").HasColumnType(Types::Bit);
    b.Property<Text>("PhoneNumber").HasColumnType(Types::NVarCharMax);
    b.Property<bool>("PhoneNumberConfirmed").HasColumnType(Types::Bit);
    b.Property<Text>("PreferredChatLanguage").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("PreferredLanguage").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("PreferredOutputFormat").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("Prefix").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("ProfessionalCategories").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("SecurityStamp").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("StateProvince").HasColumnType(Types::NVarCharMax);
    b.Property<bool>("TwoFactorEnabled").HasColumnType(Types::Bit);
    b.Property<Text>("UserName").HasMaxLength(256).HasColumnType(Types::NVarChar256);
    b.HasKey({"Id"});
    // This index is not unique, so the database itself lets two users share an email address.
    b.HasIndex({"NormalizedEmail"}).HasDatabaseName(Indexes::UserEmail);
    // The filter limits uniqueness to the rows it selects. That matters for a nullable column,
    // since an unfiltered unique index in SQL Server admits only one null.
    b.HasIndex({"NormalizedUserName"})
        .IsUnique()
        .HasDatabaseName(Indexes::UserName)
        .HasFilter(Sql::UserNameIndexFilter);
    b.ToTable(Tables::Users);
}

void RefreshTokens(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::RefreshToken);
    IdentityKey(b);
    b.Property<Text>("AppType").IsRequired().HasColumnType(Types::NVarCharMax);
    b.Property<DateTime>("ExpiryDate").HasColumnType(Types::DateTime2);
    b.Property<bool>("IsRevoked").HasColumnType(Types::Bit);
    // Nullable, because a token need not have a successor. It is a plain number with no foreign
    // key, so the database does not check that the row exists.
    b.Property<std::optional<std::int32_t>>("ReplacedByRefreshTokenId").HasColumnType(Types::Int);
    b.Property<OptionalDateTime>("RevokedAt").HasColumnType(Types::DateTime2);
    // IsRowVersion already makes it a concurrency token generated on insert and update. IsRequired
    // is still needed, because byte arrays are nullable by their traits.
    b.Property<Modeling::ByteArray>("RowVersion")
        .IsRowVersion()
        .IsRequired()
        .HasColumnType(Types::RowVersion);
    b.Property<Text>("Token").IsRequired().HasColumnType(Types::NVarCharMax);
    // A max-length type, while other tables use a bounded one for user ids; an index on this
    // column would need a bounded type first.
    b.Property<Text>("UserId").IsRequired().HasColumnType(Types::NVarCharMax);
    b.HasKey({"Id"});
    b.ToTable(Names::Tables::RefreshTokens);
}

void RevokedTokens(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::RevokedToken);
    IdentityKey(b);
    b.Property<DateTime>("RevokedAt").HasColumnType(Types::DateTime2);
    b.Property<Text>("Token").IsRequired().HasColumnType(Types::NVarCharMax);
    b.HasKey({"Id"});
    b.ToTable(Names::Tables::RevokedTokens);
}

void Roles(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::IdentityRole);
    // As with users, the id is text supplied by the writer and becomes non-null through HasKey.
    b.Property<Text>("Id").HasColumnType(Types::NVarChar450);
    b.Property<Text>("ConcurrencyStamp").IsConcurrencyToken().HasColumnType(Types::NVarCharMax);
    b.Property<Text>("Name").HasMaxLength(256).HasColumnType(Types::NVarChar256);
    b.Property<Text>("NormalizedName").HasMaxLength(256).HasColumnType(Types::NVarChar256);
    b.HasKey({"Id"});
    // Follows the user name index: unique only within the filter, because the name may be null.
    b.HasIndex({"NormalizedName"})
        .IsUnique()
        .HasDatabaseName(Indexes::RoleName)
        .HasFilter(Sql::RoleNameIndexFilter);
    b.ToTable(Tables::Roles);
}

// The role-claims and user-claims tables: a generated key, the claim, and the
// owner's id.
void Claims(ModelBuilder& modelBuilder, std::string_view entity, const Text& owner,
            std::string_view table) {
    auto b = modelBuilder.Entity(entity);
    IdentityKey(b);
    b.Property<Text>("ClaimType").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("ClaimValue").HasColumnType(Types::NVarCharMax);
    // `owner` is the name of the property, RoleId or UserId. BuildModel passes the same name to
    // CascadingRelationship, and the two must match or the foreign key finds no property.
    b.Property<Text>(owner).IsRequired().HasColumnType(Types::NVarChar450);
    b.HasKey({"Id"});
    b.HasIndex({owner});
    b.ToTable(table);
}

void UserLogins(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::IdentityUserLogin);
    b.Property<Text>("LoginProvider").HasColumnType(Types::NVarChar450);
    b.Property<Text>("ProviderKey").HasColumnType(Types::NVarChar450);
    b.Property<Text>("ProviderDisplayName").HasColumnType(Types::NVarCharMax);
    b.Property<Text>("UserId").IsRequired().HasColumnType(Types::NVarChar450);
    // The pair is the key, so the same ProviderKey may occur under two login providers. HasKey
    // also makes both text columns non-null.
    b.HasKey({"LoginProvider", "ProviderKey"});
    b.HasIndex({"UserId"});
    b.ToTable(Tables::UserLogins);
}

void UserRoles(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::IdentityUserRole);
    b.Property<Text>("UserId").HasColumnType(Types::NVarChar450);
    b.Property<Text>("RoleId").HasColumnType(Types::NVarChar450);
    // Holds each user and role pair once. The key starts with UserId, so finding the users of a
    // role needs the separate index on RoleId below.
    b.HasKey({"UserId", "RoleId"});
    b.HasIndex({"RoleId"});
    b.ToTable(Tables::UserRoles);
}

void UserTokens(ModelBuilder& modelBuilder) {
    auto b = modelBuilder.Entity(Entities::IdentityUserToken);
    b.Property<Text>("UserId").HasColumnType(Types::NVarChar450);
    b.Property<Text>("LoginProvider").HasColumnType(Types::NVarChar450);
    b.Property<Text>("Name").HasColumnType(Types::NVarChar450);
    b.Property<Text>("Value").HasColumnType(Types::NVarCharMax);
    // One value per user, provider and name. UserId comes first in the key, so tokens can be found
    // by user without another index.
    b.HasKey({"UserId", "LoginProvider", "Name"});
    b.ToTable(Tables::UserTokens);
}

// A required relationship without navigations that deletes the dependents with
// the principal.
void CascadingRelationship(ModelBuilder& modelBuilder, std::string_view dependent,
                           std::string_view principal, const Text& foreignKey) {
    // Reopens the entity declared earlier and appends a foreign key to it. HasOne and WithMany get
    // no navigation names, and WithMany leaves the foreign key non-unique, so many dependents can
    // share one principal.
    modelBuilder.Entity(dependent)
        .HasOne(principal)
        .WithMany()
        .HasForeignKey({foreignKey})
        .OnDelete(DeleteBehavior::Cascade)
        .IsRequired();
}

}  // namespace

void ApplicationDbContextModelSnapshot::BuildModel(ModelBuilder& modelBuilder) const {
    modelBuilder
        .HasAnnotation(Text(Names::Annotations::ProductVersion),
                       Text(Names::ProductVersions::Current))
        .HasAnnotation(Text(Names::Annotations::MaxIdentifierLength),
                       Names::Annotations::MaxIdentifierLengthValue)
        .HasAnnotation(Text(Names::Annotations::IdentitySeed), kSeed)
        .HasAnnotation(Text(Names::Annotations::IdentityIncrement), kIncrement);

    // Each function declares its entity in full, and none refers to another table, so these calls
    // need only come before the relationships below.
    DownloadClickEvents(modelBuilder);
    UserDeviceTokens(modelBuilder);
    InAppEventContents(modelBuilder);
    Zentra2026ContestEntries(modelBuilder);
    Users(modelBuilder);
    RefreshTokens(modelBuilder);
    RevokedTokens(modelBuilder);
    Roles(modelBuilder);
    // Both claims tables share one function and differ only in entity, owner column and table
    // name.
    Claims(modelBuilder, Entities::IdentityRoleClaim, "RoleId", Tables::RoleClaims);
    Claims(modelBuilder, Entities::IdentityUserClaim, "UserId", Tables::UserClaims);
    UserLogins(modelBuilder);
    UserRoles(modelBuilder);
    UserTokens(modelBuilder);

    // Deleting a role also deletes its claims.
    CascadingRelationship(modelBuilder, Entities::IdentityRoleClaim, Entities::IdentityRole,
                          "RoleId");
    CascadingRelationship(modelBuilder, Entities::IdentityUserClaim, Entities::ApplicationUser,
                          "UserId");
    CascadingRelationship(modelBuilder, Entities::IdentityUserLogin, Entities::ApplicationUser,
                          "UserId");
    // The link table gets two relationships, so deleting either the role or the user removes the
    // link but leaves the other side.
    CascadingRelationship(modelBuilder, Entities::IdentityUserRole, Entities::IdentityRole,
                          "RoleId");
    CascadingRelationship(modelBuilder, Entities::IdentityUserRole, Entities::ApplicationUser,
                          "UserId");
    CascadingRelationship(modelBuilder, Entities::IdentityUserToken, Entities::ApplicationUser,
                          "UserId");
}

}  // namespace Velmora::ServerModel::Migrations
