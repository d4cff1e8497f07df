/*
 * Creates a PostgreSQL database from the identity model, adds SQL helper functions and one account
 * named 'seed', and checks how the server answers writes. Two parameterized suites pass their
 * cases to shared checkers: one expects acceptance or an error state, the other expects conditions
 * on the returned values to hold. Two further tests run longer sequences inside a transaction.
 * Cases reuse keys, so accepted rows must not outlive their case: two device cases both write
 * member 'seed' with token 'f' and would otherwise collide.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server-model/catalog/SchemaTestDatabase.h"
#include "server-model/contexts/ApplicationDbContext.h"

// The identity store's schema, created from the identity store context's model on a real
// PostgreSQL server: the service's six tables (lengths, defaults, unique pairs, the refresh
// token's row version) and what deleting a member does to the account tables and to them.
namespace Velmora::Tests::Schema {
namespace {

namespace States = Postgres::SqlStates;

// The helpers fill in required columns, so a case names only the values it tests. Their text
// parameters have no length, which leaves a too long value to be refused by the column at the
// INSERT. near accepts a distance under 60 seconds either way, so 59 passes and 60 does not; it
// takes timestamps without a zone, so the caller must pass a clock in the zone the column is
// written in.
constexpr const char* kHelpers = R"sql(
CREATE FUNCTION add_account(id text, user_name text DEFAULT NULL) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "AspNetUsers" ("Id", "NormalizedUserName", "EmailConfirmed",
        "PhoneNumberConfirmed", "TwoFactorEnabled", "LockoutEnabled", "AccessFailedCount",
        "LastLoginDate", "DateCreated", "GamificationEnabled", "PersonaPromptingEnabled")
    VALUES (id, user_name, false, false, false, false, 0, TIMESTAMP '2024-01-01',
        TIMESTAMP '2024-01-01', true, true)
$$;
CREATE FUNCTION add_device(member text, token text, platform text DEFAULT 'ios')
RETURNS void LANGUAGE sql AS $$
    INSERT INTO "UserDeviceTokens" ("AspNetUserId", "FcmToken", "Platform", "IsActive", "IsEnabled")
    VALUES (member, token, platform, true, true)
$$;
CREATE FUNCTION add_content(event_key text, locale text) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "InAppEventContents" ("EventKey", "Locale", "ContentJson")
    VALUES (event_key, locale, '{}')
$$;
CREATE FUNCTION add_entry(member text, contest text, status integer) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "Zentra2026ContestEntries" ("AspNetUserId", "ContestKey", "Status")
    VALUES (member, contest, status)
$$;
CREATE FUNCTION add_refresh_token(member text) RETURNS integer LANGUAGE sql AS $$
    INSERT INTO "RefreshTokens" ("Token", "UserId", "AppType", "ExpiryDate", "IsRevoked")
    VALUES ('token', member, 'desktop', TIMESTAMP '2030-01-01', false) RETURNING "Id"
$$;
CREATE FUNCTION near(stamp timestamp, clock timestamp) RETURNS boolean LANGUAGE sql AS $$
    SELECT abs(extract(epoch FROM stamp - clock)) < 60
$$;
SELECT add_account('seed');
)sql";

// The connection is static, so one database serves all tests of a suite. To gtest the two derived
// classes are suites of their own, next to the plain TEST_F tests, so setup and teardown run once
// for each of the three and the pointer is filled anew each time.
class IdentitySchemaEdgeCases : public testing::Test {
protected:
    static void SetUpTestSuite() {
        database_ = CreateSchemaDatabase("velmora_identity_store",
                                         ServerModel::Identity::ApplicationDbContext::BuiltModel(),
                                         kHelpers);
    }
    static void TearDownTestSuite() { database_.reset(); }

    // Valid only between suite setup and teardown; outside that span the pointer is empty.
    static PgConnection& Db() { return *database_; }

private:
    static inline std::unique_ptr<PgConnection> database_;
};

// Generic, so it serves both case types and needs only a Name member. gtest takes letters, digits
// and underscores here and refuses duplicates, so a new case needs a fresh name without spaces or
// hyphens.
auto CaseName = [](const auto& info) { return std::string(info.param.Name); };

class IdentityWriteTest : public IdentitySchemaEdgeCases,
                          public testing::WithParamInterface<WriteCase> {};

TEST_P(IdentityWriteTest, IsAnsweredAsTheModelStates) {
    ExpectAnswer(Db(), GetParam());
}

// Length limits are probed with a letter as filler because PostgreSQL silently drops excess
// trailing spaces for varchar. Two helper calls in one SELECT form one statement, so the second
// meets the first one's row. Leaving out the locale stores '' rather than NULL, which is why two
// such rows collide, whereas accounts with a NULL user name do not: a unique index treats NULLs as
// distinct. Member 'other' and successor 999999 name no existing row, so those cases also require
// that no foreign key refuses the insert.
INSTANTIATE_TEST_SUITE_P(
    IdentityStore, IdentityWriteTest,
    testing::Values(
        WriteCase{"ClickPlatformOf50Characters",
                  R"(INSERT INTO "DownloadClickEvents" ("UserId", "Platform")
                     VALUES ('seed', repeat('p', 50)))",
                  kAccepted},
        WriteCase{"ClickPlatformOf51Characters",
                  R"(INSERT INTO "DownloadClickEvents" ("UserId", "Platform")
                     VALUES ('seed', repeat('p', 51)))",
                  States::StringDataRightTruncation},
        WriteCase{"ClickWithoutPlatform",
                  R"(INSERT INTO "DownloadClickEvents" ("UserId") VALUES ('seed'))",
                  States::NotNullViolation},
        WriteCase{"ClickWithoutMember",
                  R"(INSERT INTO "DownloadClickEvents" ("Platform") VALUES ('ios'))",
                  States::NotNullViolation},
        WriteCase{"SameDeviceTokenTwiceForAMember",
                  "SELECT add_device('seed', 'fcm'), add_device('seed', 'fcm')",
                  States::UniqueViolation},
        WriteCase{"SameDeviceTokenForTwoMembers",
                  "SELECT add_device('seed', 'fcm'), add_device('other', 'fcm')", kAccepted},
        WriteCase{"TwoDevicesOfAMember",
                  "SELECT add_device('seed', 'fcm-1'), add_device('seed', 'fcm-2')", kAccepted},
        WriteCase{"DeviceTokenOf512Characters", "SELECT add_device('seed', repeat('f', 512))",
                  kAccepted},
        WriteCase{"DeviceTokenOf513Characters", "SELECT add_device('seed', repeat('f', 513))",
                  States::StringDataRightTruncation},
        WriteCase{"DevicePlatformOf21Characters",
                  "SELECT add_device('seed', 'fcm', repeat('p', 21))",
                  States::StringDataRightTruncation},
        WriteCase{"SecondContentForOneKeyAndLocale",
                  "SELECT add_content('event', 'en'), add_content('event', 'en')",
                  States::UniqueViolation},
        WriteCase{"ContentPerLocaleAndForTheEmptyLocale",
                  "SELECT add_content('event', 'en'), add_content('event', '')", kAccepted},
        WriteCase{"SecondContentWithoutLocale",
                  R"(INSERT INTO "InAppEventContents" ("EventKey", "ContentJson")
                     VALUES ('event', '{}'), ('event', '{}'))",
                  States::UniqueViolation},
        WriteCase{"ContentLocaleOf11Characters", "SELECT add_content('event', repeat('l', 11))",
                  States::StringDataRightTruncation},
        WriteCase{"SecondEntryOfAMemberInAContest",
                  "SELECT add_entry('seed', 'contest', 1), add_entry('seed', 'contest', 2)",
                  States::UniqueViolation},
        WriteCase{"EntriesOfAMemberInTwoContests",
                  "SELECT add_entry('seed', 'a', 1), add_entry('seed', 'b', 1)", kAccepted},
        WriteCase{"EntryStatusesFrom0To255",
                  "SELECT add_entry('seed', 'low', 0), add_entry('seed', 'high', 255)", kAccepted},
        WriteCase{"EntryStatusAbove255", "SELECT add_entry('seed', 'contest', 256)",
                  States::CheckViolation},
        WriteCase{"RefreshTokenWithoutAppType",
                  R"(INSERT INTO "RefreshTokens" ("Token", "UserId", "ExpiryDate", "IsRevoked")
                     VALUES ('t', 'seed', now(), false))",
                  States::NotNullViolation},
        WriteCase{"RefreshTokenWithoutToken",
                  R"(INSERT INTO "RefreshTokens" ("UserId", "AppType", "ExpiryDate", "IsRevoked")
                     VALUES ('seed', 'desktop', now(), false))",
                  States::NotNullViolation},
        WriteCase{"RefreshTokenNamingNoSuccessor",
                  R"(INSERT INTO "RefreshTokens" ("Token", "UserId", "AppType", "ExpiryDate",
                     "IsRevoked", "ReplacedByRefreshTokenId") VALUES ('t', 'seed', 'desktop',
                     now(), true, 999999))",
                  kAccepted},
        WriteCase{"TwoAccountsWithOneUserName",
                  "SELECT add_account('a', 'SAME'), add_account('b', 'SAME')",
                  States::UniqueViolation},
        WriteCase{"TwoAccountsWithoutUserName", "SELECT add_account('a'), add_account('b')",
                  kAccepted}),
    CaseName);

class IdentityDefaultTest : public IdentitySchemaEdgeCases,
                            public testing::WithParamInterface<ConditionCase> {};

TEST_P(IdentityDefaultTest, DatabaseFillsTheDefaults) {
    ExpectConditions(Db(), GetParam());
}

// ClickedAt is compared with the session's local time, the columns ending in Utc with UTC: in a
// session two hours off UTC the wrong clock would be 7200 seconds away, far beyond what near
// allows. DeviceTimesGivenByTheWriter shows that the defaults step aside for supplied values; its
// dates lie in the past, so a default that overwrote them would show.
INSTANTIATE_TEST_SUITE_P(
    IdentityStore, IdentityDefaultTest,
    testing::Values(
        ConditionCase{"ClickTime",
                      R"(INSERT INTO "DownloadClickEvents" ("UserId", "Platform")
                         VALUES ('seed', 'android') RETURNING near("ClickedAt", LOCALTIMESTAMP))"},
        ConditionCase{"DeviceTimes",
                      R"(INSERT INTO "UserDeviceTokens" ("AspNetUserId", "FcmToken", "Platform",
                         "IsActive", "IsEnabled") VALUES ('seed', 'f', 'ios', true, true)
                         RETURNING near("CreatedUtc", now() AT TIME ZONE 'UTC'),
                         near("LastSeenUtc", now() AT TIME ZONE 'UTC'))"},
        ConditionCase{"DeviceTimesGivenByTheWriter",
                      R"(INSERT INTO "UserDeviceTokens" ("AspNetUserId", "FcmToken", "Platform",
                         "IsActive", "IsEnabled", "CreatedUtc", "LastSeenUtc")
                         VALUES ('seed', 'f', 'ios', true, true, TIMESTAMP '2024-03-03 10:00',
                         TIMESTAMP '2024-03-04 11:00') RETURNING
                         "CreatedUtc" = TIMESTAMP '2024-03-03 10:00',
                         "LastSeenUtc" = TIMESTAMP '2024-03-04 11:00')"},
        ConditionCase{"ContentLocaleAndTime",
                      R"(INSERT INTO "InAppEventContents" ("EventKey", "ContentJson")
                         VALUES ('event', '{}') RETURNING "Locale" = '',
                         near("UpdatedUtc", now() AT TIME ZONE 'UTC'), "UpdatedBy" IS NULL)"},
        ConditionCase{"EntryTime",
                      R"(INSERT INTO "Zentra2026ContestEntries" ("AspNetUserId", "ContestKey",
                         "Status") VALUES ('seed', 'contest', 0) RETURNING
                         near("EnteredUtc", now() AT TIME ZONE 'UTC'), "EligibleUtc" IS NULL,
                         "MobileSignInDetectedUtc" IS NULL)"}),
    CaseName);

// Every write gives a refresh token a new row version, and a writer that read an older one
// changes nothing: of two writers that read the same token, only the first revokes it.
TEST_F(IdentitySchemaEdgeCases, RefreshTokenRowVersionGuardsConcurrentWriters) {
    // Needs a name, since an unnamed object would be destroyed at the semicolon. Both writers take
    // turns on this one connection, so the test covers the version comparison, not lock waits.
    const RolledBackTransaction transaction(Db());
    const auto id = *Db().Scalar("SELECT add_refresh_token('seed')");
    // The version travels as text: the cast yields PostgreSQL's printable form of the bytes, which
    // $2::bytea in the update turns back into the same value.
    const auto read = *Db().Scalar(R"(SELECT "RowVersion"::text FROM "RefreshTokens"
                                      WHERE "Id" = $1)",
                                   {id});
    // Comparison and write sit in one statement, so no other write can slip in between. RETURNING
    // yields the new version; no row at all means the Id or the version did not match.
    constexpr const char* kRevokeIfUnchanged = R"(
        UPDATE "RefreshTokens" SET "IsRevoked" = true, "RevokedAt" = now()
        WHERE "Id" = $1 AND "RowVersion" = $2::bytea RETURNING "RowVersion"::text)";

    const auto first = Db().Query(kRevokeIfUnchanged, {id, read});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0][0], read);

    // The second writer still holds the version read at the start, which the first update has
    // replaced.
    EXPECT_TRUE(Db().Query(kRevokeIfUnchanged, {id, read}).empty());
    EXPECT_EQ(
        Db().Scalar(R"(SELECT "RowVersion"::text FROM "RefreshTokens" WHERE "Id" = $1)", {id}),
        first[0][0]);
}

// Deleting a member takes the account rows with it and leaves the service's own rows, which
// name the member by value only.
TEST_F(IdentitySchemaEdgeCases, DeletingAMemberKeepsTheServicesOwnRows) {
    const RolledBackTransaction transaction(Db());
    // The DELETE comes last, so every table holds a row for the member when it runs. A rule that
    // restricted the deletion would make the DELETE itself fail, before any count below.
    Db().Execute(R"(
        SELECT add_account('leaver');
        INSERT INTO "AspNetRoles" ("Id", "Name", "NormalizedName") VALUES ('r', 'Staff', 'STAFF');
        INSERT INTO "AspNetUserRoles" ("UserId", "RoleId") VALUES ('leaver', 'r');
        INSERT INTO "AspNetUserClaims" ("UserId", "ClaimType") VALUES ('leaver', 'c');
        INSERT INTO "AspNetUserLogins" ("LoginProvider", "ProviderKey", "UserId")
            VALUES ('society', 'k', 'leaver');
        INSERT INTO "AspNetUserTokens" ("UserId", "LoginProvider", "Name")
            VALUES ('leaver', 'society', 'n');
        SELECT add_refresh_token('leaver');
        INSERT INTO "DownloadClickEvents" ("UserId", "Platform") VALUES ('leaver', 'ios');
        SELECT add_device('leaver', 'fcm');
        SELECT add_entry('leaver', 'contest', 1);
        DELETE FROM "AspNetUsers" WHERE "Id" = 'leaver';)");
    // Whole tables are counted because only 'leaver' was given rows in them; 'seed' has just its
    // account.
    for (const char* table :
         {"AspNetUserRoles", "AspNetUserClaims", "AspNetUserLogins", "AspNetUserTokens"}) {
        EXPECT_EQ(Db().Scalar("SELECT count(*) FROM \"" + std::string(table) + "\""), "0") << table;
    }
    EXPECT_EQ(Db().Scalar(R"(SELECT count(*) FROM "AspNetRoles")"), "1");
    // Expects exactly the one row inserted above with its member value intact: a rule that set the
    // value to null would give 0, just as a cascade would.
    for (const char* query : {R"(SELECT count(*) FROM "RefreshTokens" WHERE "UserId" = 'leaver')",
                              R"(SELECT count(*) FROM "DownloadClickEvents"
                                 WHERE "UserId" = 'leaver')",
                              R"(SELECT count(*) FROM "UserDeviceTokens"
                                 WHERE "AspNetUserId" = 'leaver')",
                              R"(SELECT count(*) FROM "Zentra2026ContestEntries"
                                 WHERE "AspNetUserId" = 'leaver')"}) {
        EXPECT_EQ(Db().Scalar(query), "1") << query;
    }
}

}  // namespace
}  // namespace Velmora::Tests::Schema
