/*
 * Pins the built identity model to expectations written out by hand, so that a change to a mapping
 * fails until the matching expectation changes with it. The tests look entities up by name in one
 * shared model and only read it, so they need no order among themselves. Column expectations are
 * rows of data, and each row becomes a test case of its own. Further tests cover keys, indexes,
 * foreign keys and starting values, and one compares the member columns with the main schema's
 * model of the same table.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "server-model/ModelNames.h"
#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/contexts/VelmoraContext.h"
#include "server-model/modeling/ModelDumper.h"
#include "server-model/modeling/ModelFacets.h"
#include "server-model/sql/SqlServerTypeMapper.h"

// The identity store context: the account tables of the identity store base over the member
// type, and the service's six tables with their column settings and configuration steps.
namespace Velmora::ServerModel::Identity {
namespace {

using Modeling::ConstantValue;
using Modeling::Model;
namespace Fragments = Names::Sql;
using ServerModel::Sql::SqlServerTypeMapper;

// Hands out a reference, not a copy, so entities and properties taken from it stay valid
// throughout a test. The set-binding test checks that a context instance uses this same object.
const Model& IdentityModel() {
    return ApplicationDbContext::BuiltModel();
}

// The vectors are compared element by element, so the order of the entities is pinned along with
// their text. Where a line is split over two literals, the first must keep its trailing space,
// because the compiler joins them with nothing in between.
TEST(IdentityStoreContext, DumpShowsTheAccountTablesThenTheSixSetsWithTheirSteps) {
    const std::vector<std::string> expected{
        "entity ApplicationUser set=Users table=AspNetUsers configuration-step=1",
        "entity IdentityRole set=Roles table=AspNetRoles configuration-step=1",
        "entity IdentityRoleClaim set=RoleClaims table=AspNetRoleClaims configuration-step=1",
        "entity IdentityUserClaim set=UserClaims table=AspNetUserClaims configuration-step=1",
        "entity IdentityUserLogin set=UserLogins table=AspNetUserLogins configuration-step=1",
        "entity IdentityUserRole set=UserRoles table=AspNetUserRoles configuration-step=1",
        "entity IdentityUserToken set=UserTokens table=AspNetUserTokens configuration-step=1",
        "entity RefreshToken set=RefreshTokens table=RefreshTokens",
        "entity RevokedToken set=RevokedTokens table=RevokedTokens",
        "entity DownloadClickEvent set=DownloadClickEvents table=DownloadClickEvents "
        "configuration-step=2",
        "entity UserDeviceToken set=UserDeviceTokens table=UserDeviceTokens configuration-step=3",
        "entity InAppEventContent set=InAppEventContents table=InAppEventContents "
        "configuration-step=4",
        "entity Zentra2026ContestEntry set=Zentra2026ContestEntries "
        "table=Zentra2026ContestEntries configuration-step=5",
    };
    std::istringstream dump(Modeling::ModelDumper::Dump(IdentityModel()));
    std::vector<std::string> entities;
    for (std::string line; std::getline(dump, line);) {
        // Lines that begin otherwise are dropped, so whatever else the dump prints about an entity
        // cannot fail this test.
        if (line.starts_with("entity ")) entities.push_back(line);
    }
    EXPECT_EQ(entities, expected);
}

TEST(IdentityStoreContext, BindsItsOwnAndInheritedSets) {
    // Setting the provider is enough here, since the test reads metadata and runs no query.
    Modeling::DbContextOptions<ApplicationDbContext> options;
    options.Provider = "SqlServer";
    ApplicationDbContext context(options);
    // Compares addresses: a context that built an equal model of its own would still fail.
    EXPECT_EQ(&context.GetModel(), &ApplicationDbContext::BuiltModel());
    EXPECT_EQ(context.Users.Metadata().TableName, Names::Tables::Users);
    EXPECT_EQ(context.UserTokens.Name(), "UserTokens");
    EXPECT_EQ(context.Zentra2026ContestEntries.Name(), "Zentra2026ContestEntries");
    // The metadata carries the entity's name, here the singular RefreshToken, whereas Name() on
    // the lines above gives the plural name of the set.
    EXPECT_EQ(context.RefreshTokens.Metadata().Name, "RefreshToken");
}

// The two groups, eight entities with generated keys and five with text keys, add up to the
// thirteen in the dump, so an entity added to the model belongs in one of them.
TEST(IdentityStoreContext, KeysAreGeneratedIntegersExceptTheAccountTexts) {
    for (const char* name : {"RefreshToken", "RevokedToken", "DownloadClickEvent",
                             "UserDeviceToken", "InAppEventContent", "Zentra2026ContestEntry",
                             "IdentityRoleClaim", "IdentityUserClaim"}) {
        const auto& entity = IdentityModel().GetEntity(name);
        EXPECT_EQ(entity.PrimaryKey->Properties, std::vector<std::string>{"Id"}) << name;
        // The parentheses around the braced value are needed: without them the preprocessor would
        // take its comma as a separator between macro arguments. As in SQL Server's IDENTITY(1,1),
        // the keys count 1, 2, 3.
        EXPECT_EQ(entity.GetProperty("Id").Identity, (Modeling::IdentityColumn{1, 1})) << name;
    }
    // The order of the columns within a composite key counts, as it decides which lookups the
    // key's index can serve: UserId before RoleId finds the roles of a user.
    const std::map<std::string, std::vector<std::string>> textKeys{
        {"ApplicationUser", {"Id"}},
        {"IdentityRole", {"Id"}},
        {"IdentityUserLogin", {"LoginProvider", "ProviderKey"}},
        {"IdentityUserRole", {"UserId", "RoleId"}},
        {"IdentityUserToken", {"UserId", "LoginProvider", "Name"}},
    };
    for (const auto& [name, columns] : textKeys) {
        const auto& entity = IdentityModel().GetEntity(name);
        EXPECT_EQ(entity.PrimaryKey->Properties, columns) << name;
        for (const auto& column : columns) {
            // An nvarchar character unit takes two bytes, so 450 of them fill the 900 bytes SQL
            // Server allows for a clustered index key. An nvarchar(max) column could not be a key
            // column at all.
            EXPECT_EQ(SqlServerTypeMapper::StoreType(entity, entity.GetProperty(column)),
                      "nvarchar(450)")
                << name << "." << column;
        }
    }
}

// The kind of database default a column should have. Store and Click both stand for SQL
// expressions, but are compared with different constants; Constant stands for a literal value, and
// None for neither form.
enum class Default { None, Store, Click, Constant };

// One expected column. The last two members have initializers, so a row for a plain column can
// stop after its type.
struct ColumnFact {
    const char* Entity;
    const char* Property;
    bool Required;
    // May be null only in rows that set EventDateTimeType, as the test then leaves this member
    // unread.
    const char* SqlServerType;
    // When true, the column must carry an explicit type equal to the shared constant, instead of
    // one worked out by the type mapper.
    bool EventDateTimeType = false;
    Default DefaultKind = Default::None;

    // GoogleTest finds this by argument-dependent lookup and uses it to describe the row of a
    // failed case. Without it, the struct would be printed as raw bytes.
    friend void PrintTo(const ColumnFact& c, std::ostream* os) {
        *os << c.Entity << "." << c.Property;
    }
};

// Each pair of entity and property may occur once, because the pair forms the name of the case.
// Columns left out are not checked through this table: the Id keys have their own test, and the
// remaining member columns are compared with the main schema.
const std::vector<ColumnFact> kColumns{
    {"RefreshToken", "Token", true, "nvarchar(max)"},
    {"RefreshToken", "UserId", true, "nvarchar(max)"},
    {"RefreshToken", "AppType", true, "nvarchar(max)"},
    {"RefreshToken", "ExpiryDate", true, "datetime2"},
    {"RefreshToken", "IsRevoked", true, "bit"},
    {"RefreshToken", "ReplacedByRefreshTokenId", false, "int"},
    {"RefreshToken", "RevokedAt", false, "datetime2"},
    {"RefreshToken", "RowVersion", true, "rowversion"},
    {"RevokedToken", "Token", true, "nvarchar(max)"},
    {"RevokedToken", "RevokedAt", true, "datetime2"},
    {"DownloadClickEvent", "UserId", true, "nvarchar(450)"},
    {"DownloadClickEvent", "Platform", true, "nvarchar(50)"},
    {"DownloadClickEvent", "ClickedAt", true, "datetime2", false, Default::Click},
    {"UserDeviceToken", "AspNetUserId", true, "nvarchar(450)"},
    {"UserDeviceToken", "FcmToken", true, "nvarchar(512)"},
    {"UserDeviceToken", "Platform", true, "nvarchar(20)"},
    {"UserDeviceToken", "AppVersion", false, "nvarchar(40)"},
    {"UserDeviceToken", "DeviceModel", false, "nvarchar(100)"},
    {"UserDeviceToken", "InstallId", false, "nvarchar(100)"},
    {"UserDeviceToken", "Timezone", false, "nvarchar(80)"},
    {"UserDeviceToken", "Locale", false, "nvarchar(16)"},
    {"UserDeviceToken", "IsActive", true, "bit"},
    {"UserDeviceToken", "IsEnabled", true, "bit"},
    {"UserDeviceToken", "CreatedUtc", true, nullptr, true, Default::Store},
    {"UserDeviceToken", "LastSeenUtc", true, nullptr, true, Default::Store},
    {"UserDeviceToken", "DisabledReason", false, "nvarchar(60)"},
    {"InAppEventContent", "EventKey", true, "nvarchar(64)"},
    {"InAppEventContent", "Locale", true, "nvarchar(10)", false, Default::Constant},
    {"InAppEventContent", "ContentJson", true, "nvarchar(max)"},
    {"InAppEventContent", "UpdatedUtc", true, nullptr, true, Default::Store},
    {"InAppEventContent", "UpdatedBy", false, "nvarchar(256)"},
    {"Zentra2026ContestEntry", "AspNetUserId", true, "nvarchar(450)"},
    {"Zentra2026ContestEntry", "ContestKey", true, "nvarchar(64)"},
    {"Zentra2026ContestEntry", "Status", true, "tinyint"},
    {"Zentra2026ContestEntry", "EnteredUtc", true, nullptr, true, Default::Store},
    {"Zentra2026ContestEntry", "EnteredAppType", false, "nvarchar(50)"},
    {"Zentra2026ContestEntry", "MobileSignInDetectedUtc", false, nullptr, true},
    {"Zentra2026ContestEntry", "EligibleUtc", false, nullptr, true},
    {"ApplicationUser", "ExternalUserId", false, "nvarchar(max)"},
    {"ApplicationUser", "LastLoginDate", true, "datetime2"},
    {"ApplicationUser", "BirthDate", false, "datetime2"},
    {"ApplicationUser", "CustomOutputFormatInstruction", false, "nvarchar(max)"},
    {"ApplicationUser", "GamificationEnabled", true, "bit"},
    {"ApplicationUser", "PersonaPromptingEnabled", true, "bit"},
};

class IdentityColumnTest : public testing::TestWithParam<ColumnFact> {};

// Takes one row through nullability, type, default and value generation. For
// UserDeviceToken.CreatedUtc that means not nullable, the explicit event time type, the Store
// expression as its default, and a Generated value other than Never.
TEST_P(IdentityColumnTest, MatchesTheTable) {
    const auto& fact = GetParam();
    const auto& entity = IdentityModel().GetEntity(fact.Entity);
    const auto& property = entity.GetProperty(fact.Property);
    EXPECT_EQ(!property.IsNullable, fact.Required);
    if (fact.EventDateTimeType) {
        EXPECT_EQ(property.ColumnType, Fragments::IdentityEventDateTimeType);
    } else {
        // Requiring that no explicit type is set shows that the expected text, such as
        // nvarchar(50) for Platform, comes from the mapper's own reading of the property and not
        // from an override.
        EXPECT_FALSE(property.ColumnType.has_value());
        EXPECT_EQ(SqlServerTypeMapper::StoreType(entity, property), fact.SqlServerType);
    }
    switch (fact.DefaultKind) {
        case Default::None:
            // Both forms are checked, so a row that names no default also fails when the model
            // gains one.
            EXPECT_FALSE(property.DefaultValue || property.DefaultValueSql);
            break;
        case Default::Store:
            EXPECT_EQ(property.DefaultValueSql, Fragments::IdentityUtcTimeDefault);
            break;
        case Default::Click:
            EXPECT_EQ(property.DefaultValueSql, Fragments::IdentityClickTimeDefault);
            break;
        case Default::Constant:
            EXPECT_EQ(property.DefaultValue, ConstantValue(std::string()));
            break;
    }
    // A column with a database default is filled by the database when the writer leaves it.
    EXPECT_EQ(property.Generated != Modeling::ValueGeneration::Never,
              fact.DefaultKind != Default::None || property.IsRowVersion);
}

INSTANTIATE_TEST_SUITE_P(IdentityStoreContext, IdentityColumnTest, testing::ValuesIn(kColumns),
                         [](const testing::TestParamInfo<ColumnFact>& info) {
                             // The first operand must be a std::string, as two C strings cannot be
                             // added. Names may hold only letters, digits and underscores here,
                             // hence the underscore as separator: the first row becomes
                             // RefreshToken_Token.
                             return std::string(info.param.Entity) + "_" + info.param.Property;
                         });

// SQL Server writes a new rowversion on insert and on update, which is why the value is generated
// in both cases. As a concurrency token it lets an update made from a stale copy be noticed.
// RowVersion has no default, so it is the reason the column test also accepts IsRowVersion as a
// source of generated values.
TEST(IdentityStoreContext, RefreshTokenRowVersionIsItsConcurrencyToken) {
    const auto& rowVersion = IdentityModel().GetEntity("RefreshToken").GetProperty("RowVersion");
    EXPECT_TRUE(rowVersion.IsRowVersion);
    EXPECT_TRUE(rowVersion.IsConcurrencyToken);
    EXPECT_EQ(rowVersion.Generated, Modeling::ValueGeneration::OnAddOrUpdate);
    EXPECT_TRUE(IdentityModel()
                    .GetEntity("ApplicationUser")
                    .GetProperty("ConcurrencyStamp")
                    .IsConcurrencyToken);
}

TEST(IdentityStoreContext, IndexesInTheirOrderWithDefaultNames) {
    // Each text is the column list followed by the markers that apply, and the order within a list
    // counts. Entities without indexes still need an empty entry, because the lookup below throws
    // for a name it cannot find.
    const std::map<std::string, std::vector<std::string>> expected{
        {"ApplicationUser", {"(NormalizedEmail)", "(NormalizedUserName) unique filtered"}},
        {"IdentityRole", {"(NormalizedName) unique filtered"}},
        {"IdentityRoleClaim", {"(RoleId)"}},
        {"IdentityUserClaim", {"(UserId)"}},
        {"IdentityUserLogin", {"(UserId)"}},
        {"IdentityUserRole", {"(RoleId)"}},
        {"IdentityUserToken", {}},
        {"RefreshToken", {}},
        {"RevokedToken", {}},
        {"DownloadClickEvent", {"(UserId)", "(Platform)"}},
        {"UserDeviceToken", {"(AspNetUserId, FcmToken) unique", "(AspNetUserId)", "(LastSeenUtc)"}},
        {"InAppEventContent", {"(EventKey, Locale) unique"}},
        {"Zentra2026ContestEntry", {"(AspNetUserId, ContestKey) unique", "(ContestKey, Status)"}},
    };
    for (const auto& entity : IdentityModel().EntityTypes) {
        std::vector<std::string> actual;
        for (const auto& index : entity.Indexes) {
            // The first facet of an index holds its column list in parentheses. The conditionals
            // need parentheses of their own, since + binds tighter than ?:. The user name index
            // gives "(NormalizedUserName)", then " unique", then " filtered".
            actual.push_back(Modeling::ModelFacets::OfIndex(index).front().Value +
                             (index.IsUnique ? " unique" : "") + (index.Filter ? " filtered" : ""));
            // Only the users' and roles' indexes carry names of their own.
            EXPECT_EQ(index.Name.has_value(),
                      entity.Name == "ApplicationUser" || entity.Name == "IdentityRole")
                << entity.Name;
        }
        EXPECT_EQ(actual, expected.at(entity.Name)) << entity.Name;
    }
    const auto& users = IdentityModel().GetEntity("ApplicationUser");
    EXPECT_NE(users.FindIndex(Names::Indexes::UserEmail), nullptr);
    // The loop records merely that a filter exists; its text is compared here.
    EXPECT_EQ(users.FindIndex(Names::Indexes::UserName)->Filter, Fragments::UserNameIndexFilter);
}

// Account tables reference their member or role and go with it; the service's own tables name
// members by value only.
TEST(IdentityStoreContext, OnlyTheAccountTablesHaveRelationships) {
    // Entities not listed are expected to have no foreign keys. Unlike the index test, a missing
    // entry is therefore a statement in itself and not an error.
    const std::map<std::string, std::vector<std::string>> expected{
        {"IdentityRoleClaim", {"RoleId->IdentityRole"}},
        {"IdentityUserClaim", {"UserId->ApplicationUser"}},
        {"IdentityUserLogin", {"UserId->ApplicationUser"}},
        {"IdentityUserRole", {"RoleId->IdentityRole", "UserId->ApplicationUser"}},
        {"IdentityUserToken", {"UserId->ApplicationUser"}},
    };
    for (const auto& entity : IdentityModel().EntityTypes) {
        // Relationships are held as foreign keys alone, with no navigation on either side.
        EXPECT_TRUE(entity.Navigations.empty()) << entity.Name;
        std::vector<std::string> actual;
        for (const auto& fk : entity.ForeignKeys) {
            actual.push_back(fk.Properties.front() + "->" + fk.PrincipalEntity);
            EXPECT_TRUE(fk.IsRequired) << entity.Name;
            // With cascade, deleting a member's row also deletes its claims, logins, role links
            // and tokens, and deleting a role removes its claims and its links to members.
            EXPECT_EQ(fk.OnDelete, Modeling::DeleteBehavior::Cascade) << entity.Name;
            EXPECT_FALSE(fk.Name.has_value()) << entity.Name;
        }
        const auto found = expected.find(entity.Name);
        EXPECT_EQ(actual, found == expected.end() ? std::vector<std::string>{} : found->second)
            << entity.Name;
    }
}

// The main schema maps the same users table: every column of the member record must stand there
// with the same SQL Server type and nullability.
TEST(IdentityStoreContext, MemberColumnsMatchTheMainSchemasMapping) {
    const auto& identityUsers = IdentityModel().GetEntity("ApplicationUser");
    // The same table goes by two entity names: AspNetUser in the main model, ApplicationUser in
    // this one.
    const auto& mainUsers = Models::VelmoraContext::BuiltModel().GetEntity("AspNetUser");
    EXPECT_EQ(identityUsers.TableName, mainUsers.TableName);
    // Equal counts, together with finding each property by name below, rule out extra columns on
    // the main side as well.
    EXPECT_EQ(identityUsers.Properties.size(), mainUsers.Properties.size());
    for (const auto& property : identityUsers.Properties) {
        const auto* other = mainUsers.FindProperty(property.Name);
        // Must be an ASSERT, because the lines after it dereference the pointer; an EXPECT would
        // carry on with null.
        ASSERT_NE(other, nullptr) << property.Name;
        EXPECT_EQ(SqlServerTypeMapper::StoreType(identityUsers, property),
                  SqlServerTypeMapper::StoreType(mainUsers, *other))
            << property.Name;
        EXPECT_EQ(property.IsNullable, other->IsNullable) << property.Name;
    }
    for (const auto& index : identityUsers.Indexes) {
        // Reading the name without a check relies on the users' indexes being named, which the
        // index test verifies. The main schema may have further indexes on the table, as the
        // comparison runs one way.
        EXPECT_NE(mainUsers.FindIndex(*index.Name), nullptr) << *index.Name;
    }
}

TEST(IdentityStoreContext, ConstructionDefaults) {
    const ApplicationUser member;
    EXPECT_TRUE(member.GamificationEnabled);
    EXPECT_TRUE(member.PersonaPromptingEnabled);
    EXPECT_FALSE(member.BirthDate.has_value());
    // The chained || is true as soon as one member holds a value, so this single check covers all
    // five, the key Id included.
    EXPECT_FALSE(member.ExternalUserId || member.FullName || member.PreferredLanguage ||
                 member.CustomOutputFormatInstruction || member.Id);

    const UserDeviceToken device;
    EXPECT_TRUE(device.IsActive && device.IsEnabled);
    // The comparison would fail for an empty optional, so it also shows that these members hold a
    // value from the start, unlike AppVersion or Locale further down.
    EXPECT_EQ(device.AspNetUserId, std::optional<std::string>(""));
    EXPECT_EQ(device.FcmToken, std::optional<std::string>(""));
    EXPECT_EQ(device.Platform, std::optional<std::string>(""));
    EXPECT_FALSE(device.AppVersion || device.Locale || device.DisabledReason);

    const InAppEventContent content;
    EXPECT_EQ(content.EventKey, std::optional<std::string>(""));
    EXPECT_EQ(content.Locale, std::optional<std::string>(""));
    EXPECT_EQ(content.ContentJson, std::optional<std::string>(""));
    EXPECT_FALSE(content.UpdatedBy.has_value());

    const Zentra2026ContestEntry entry;
    EXPECT_EQ(entry.AspNetUserId, std::optional<std::string>(""));
    EXPECT_EQ(entry.ContestKey, std::optional<std::string>(""));
    EXPECT_FALSE(entry.EligibleUtc || entry.MobileSignInDetectedUtc);

    // The model records the same values, and none for the other entities.
    const std::map<std::string, std::size_t> defaults{{"ApplicationUser", 2},
                                                      {"UserDeviceToken", 5},
                                                      {"InAppEventContent", 3},
                                                      {"Zentra2026ContestEntry", 2}};
    for (const auto& entity : IdentityModel().EntityTypes) {
        const auto found = defaults.find(entity.Name);
        // Compares counts, which match the members checked above: for UserDeviceToken the two
        // flags and three texts make 5, for InAppEventContent three texts make 3. A new starting
        // value on a member needs its count raised here.
        EXPECT_EQ(entity.ConstructionDefaults.size(), found == defaults.end() ? 0 : found->second)
            << entity.Name;
    }
}

}  // namespace
}  // namespace Velmora::ServerModel::Identity
