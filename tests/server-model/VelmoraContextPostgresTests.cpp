/*
 * Feeds tables of SQL statements to a live PostgreSQL database and compares the SQLSTATE or the
 * returned values with what each table row expects. The base fixture builds the database for a
 * suite, first tables, then helper functions, then seed rows, and the four parameterised fixtures
 * derived from it reach it through one static connection. Each test does its writes in a
 * transaction that is rolled back, so the seed rows are the common starting point and cases may
 * reuse the same keys. Refusals are read from the statement itself, as nothing a test writes is
 * meant to reach a commit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server-model/contexts/VelmoraContext.h"
#include "server-model/sql/PostgresSchemaGenerator.h"
#include "support/postgres/PostgresCluster.h"

// The main schema, generated from the model and created on a real PostgreSQL server, enforces
// what the model states: lengths, requiredness, defaults, unique indexes, relationships and
// their delete behaviours.
namespace Velmora::ServerModel::Models {
namespace {

using Tests::Postgres::PgConnection;
using Tests::Postgres::PgError;
using Tests::Postgres::PostgresCluster;
namespace States = Tests::Postgres::SqlStates;

// Test helpers inside the test database: they fill the required columns that a case does not
// look at, so that each case states only what it checks.
constexpr const char* kHelpers = R"sql(
CREATE FUNCTION add_member(id text, user_name text DEFAULT NULL, email text DEFAULT NULL)
RETURNS void LANGUAGE sql AS $$
    INSERT INTO "AspNetUsers" ("Id", "NormalizedUserName", "NormalizedEmail", "EmailConfirmed",
        "PhoneNumberConfirmed", "TwoFactorEnabled", "LockoutEnabled", "AccessFailedCount",
        "LastLoginDate", "DateCreated", "GamificationEnabled", "PersonaPromptingEnabled")
    VALUES (id, user_name, email, false, false, false, false, 0, TIMESTAMP '2024-01-01',
        TIMESTAMP '2024-01-01', true, true)
$$;
CREATE FUNCTION add_thread(member text) RETURNS integer LANGUAGE sql AS $$
    INSERT INTO "Threads" ("AspNetUserId") VALUES (member) RETURNING "ThreadId"
$$;
CREATE FUNCTION add_message(member text, thread integer) RETURNS integer LANGUAGE sql AS $$
    INSERT INTO "Messages" ("AspNetUserId", "ThreadId", "MessageRoleId", "MessageTypeId", "Text")
    VALUES (member, thread, 1, 1, 'text') RETURNING "MessageId"
$$;
CREATE FUNCTION add_resource(id integer) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "Resources" ("ResourceId", "Title", "FileName", "CoverImageUrl", "IsActive",
        "IsNew", "DateCreated")
    VALUES (id, 'title', 'file.pdf', 'cover.png', true, false, TIMESTAMP '2024-01-01')
$$;
CREATE FUNCTION add_agreement(id integer) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "Agreements" ("AgreementId", "EffectiveDate", "IsRequired", "AgreementTypeId")
    VALUES (id, TIMESTAMP '2024-01-01', true, 1)
$$;
CREATE FUNCTION add_announcement() RETURNS integer LANGUAGE sql AS $$
    INSERT INTO "Announcements" ("Date", "Title", "Content") VALUES (TIMESTAMP '2024-01-01', 't', 'c')
    RETURNING "AnnouncementId"
$$;
CREATE FUNCTION near_now(stamp timestamp) RETURNS boolean LANGUAGE sql AS $$
    SELECT abs(extract(epoch FROM stamp - (now() AT TIME ZONE 'UTC'))) < 60
$$;
)sql";

// Rows that many cases build on: member "seed", agreements 1 and 2, an announcement, a thread
// with one message, a trending topic, resources 1 and 2, a session.
constexpr const char* kSeed = R"sql(
SELECT add_member('seed');
SELECT add_agreement(1), add_agreement(2);
SELECT add_announcement(), add_announcement();
SELECT add_message('seed', add_thread('seed'));
INSERT INTO "TrendingTopics" ("Topic", "SampleQuestion", "IsActive") VALUES ('t', 'q', true);
SELECT add_resource(1), add_resource(2);
INSERT INTO "UserSessions" ("AspNetUserId", "StartedAt", "EndedAt", "MessageCount", "ThreadCount",
    "DateComputed") VALUES ('seed', now(), now(), 1, 1, now());
)sql";

// The connection sits in a static member of this base class, so all the derived fixtures use the
// same slot instead of owning one each. That works because GoogleTest runs the suites of a process
// one after another. The pointer is private: tests get the connection through Db() and only setup
// and teardown replace it.
class MainSchemaTest : public testing::Test {
protected:
    // GoogleTest treats each INSTANTIATE_TEST_SUITE_P as a suite of its own, so a full run comes
    // through here six times: three times for WriteRuleTest and once for each of the other three
    // fixtures. The steps depend on each other and have to stay in this order.
    static void SetUpTestSuite() {
        database_ = std::make_unique<PgConnection>(
            PostgresCluster::Shared().CreateDatabase("velmora_main_schema"));
        // The statements run in the order the generator returns them, because a statement can
        // refer to a table that an earlier one created.
        for (const auto& statement :
             Sql::PostgresSchemaGenerator::GenerateSchema(VelmoraContext::BuiltModel())) {
            database_->Execute(statement);
        }
        // By default PostgreSQL checks the body of an SQL-language function when it is created, so
        // the tables named in the helpers have to exist by now.
        database_->Execute(kHelpers);
        // The seed calls the helpers, so it comes last. It runs outside the tests' transactions
        // and therefore outlives their rollbacks. A rollback does not rewind a sequence, so keys
        // generated later keep growing. That is why many cases look up a seed row with min() over
        // its key instead of writing the number down.
        database_->Execute(kSeed);
    }
    // Destroys the connection object before the next suite's setup asks for a database under the
    // same name, and before the static objects of the process are torn down.
    static void TearDownTestSuite() { database_.reset(); }

    // May be called only between the suite's setup and teardown; at other times the pointer is
    // null and must not be dereferenced.
    static PgConnection& Db() { return *database_; }

private:
    static inline std::unique_ptr<PgConnection> database_;
};

// Opens a transaction that is rolled back however the test leaves the scope.
class RolledBackTransaction {
public:
    // If BEGIN throws, the object was never constructed and its destructor does not run, so no
    // ROLLBACK is sent without a matching BEGIN.
    explicit RolledBackTransaction(PgConnection& db) : db_(db) { db_.Execute("BEGIN"); }
    // Also runs when an ASSERT returns early from the test or an exception unwinds it. ROLLBACK is
    // accepted even after a statement has failed and PostgreSQL has put the transaction in its
    // aborted state.
    ~RolledBackTransaction() {
        // Destructors are noexcept by default, so a PgError leaving this one would end the whole
        // test process rather than fail one test.
        try {
            db_.Execute("ROLLBACK");
        } catch (const PgError&) {
        }
    }
    // A copy would send a second ROLLBACK for the same BEGIN.
    RolledBackTransaction(const RolledBackTransaction&) = delete;
    RolledBackTransaction& operator=(const RolledBackTransaction&) = delete;

private:
    // Not owned: the connection has to outlive this object, which holds for a local in a test body
    // because the suite's connection stays until teardown.
    PgConnection& db_;
};

// Builds the text shown when an expectation fails: the SQLSTATE followed by the server error's
// message, or "accepted" when there was no error. It takes the optional as it is, so callers need
// not check it first.
std::string StateOf(const std::optional<PgError>& error) {
    return error ? error->SqlState() + " " + error->what() : "accepted";
}

// A text column holds N characters and refuses N + 1.
struct LengthCase {
    const char* Name;
    // The statement has to write $1 to at least one row. An UPDATE that matches nothing would
    // accept a text of whatever length, so the UPDATE cases rely on the seed rows.
    const char* Sql;  // $1 is the text
    // Counted in characters, as PostgreSQL counts varchar(n), not in bytes.
    int Limit;

    // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it
    // the struct would be shown as raw bytes, pointer values included.
    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.Name; }
};

// MainSchemaTest already derives from testing::Test, so only the parameter interface is added
// here; TestWithParam would bring in a second Test base.
class LengthTest : public MainSchemaTest, public testing::WithParamInterface<LengthCase> {};

// Tries both sides of the boundary. For AgreementTitle with limit 50, a text of 50 characters must
// be accepted and one of 51 refused, so a column that is too narrow fails the first check and one
// that is too wide fails the second.
TEST_P(LengthTest, HoldsTheLimitAndRefusesOneMore) {
    const auto& c = GetParam();
    // The rollback matters across cases too: both trending topic cases insert an 'en' translation
    // of the same topic, and if the first stayed, the second would break the unique index instead
    // of testing its length.
    const auto atLimit = Db().TryInRolledBackTransaction(c.Sql, {std::string(c.Limit, 'x')});
    // EXPECT rather than ASSERT, so the other side of the boundary is still tried when this one
    // fails.
    EXPECT_FALSE(atLimit.has_value()) << StateOf(atLimit);
    // The filler must not be a space: PostgreSQL silently cuts surplus trailing spaces when it
    // stores into varchar(n) and would report no error.
    const auto overLimit = Db().TryInRolledBackTransaction(c.Sql, {std::string(c.Limit + 1, 'x')});
    // Has to stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(overLimit.has_value());
    // Checking the state and not just the failure keeps a broken statement or another constraint
    // from passing as a length check.
    EXPECT_EQ(overLimit->SqlState(), States::StringDataRightTruncation);
}

// The texts assign $1 directly and do not cast it, since an explicit cast to varchar(n) truncates
// without an error. The NormalizedUserName update has no WHERE and the column is unique, so it
// works only while the seed holds a single member; a second one would make the 256-character text
// a duplicate. Where a row needs a parent with a generated key, the aggregate SELECT yields
// exactly one row carrying the seed's key.
INSTANTIATE_TEST_SUITE_P(
    MainSchema, LengthTest,
    testing::Values(
        LengthCase{"AgreementTitle", R"(UPDATE "Agreements" SET "Title" = $1)", 50},
        LengthCase{"AgreementTranslationTitle",
                   R"(INSERT INTO "AgreementTranslations" ("AgreementId", "LanguageCode", "Title",
                      "Content") VALUES (1, 'en', $1, 'c'))",
                   200},
        LengthCase{"AnnouncementTranslationLanguageCode",
                   R"(INSERT INTO "AnnouncementTranslations" ("AnnouncementId", "LanguageCode",
                      "Title", "Content") SELECT min("AnnouncementId"), $1, 't', 'c'
                      FROM "Announcements")",
                   10},
        LengthCase{"TrendingTopicTranslationTopic",
                   R"(INSERT INTO "TrendingTopicTranslations" ("TrendingTopicId", "LanguageCode",
                      "Topic", "SampleQuestion") SELECT min("TrendingTopicId"), 'en', $1, 'q'
                      FROM "TrendingTopics")",
                   200},
        LengthCase{"TrendingTopicTranslationSampleQuestion",
                   R"(INSERT INTO "TrendingTopicTranslations" ("TrendingTopicId", "LanguageCode",
                      "Topic", "SampleQuestion") SELECT min("TrendingTopicId"), 'en', 't', $1
                      FROM "TrendingTopics")",
                   500},
        LengthCase{"UserName", R"(UPDATE "AspNetUsers" SET "UserName" = $1)", 256},
        LengthCase{"NormalizedUserName", R"(UPDATE "AspNetUsers" SET "NormalizedUserName" = $1)",
                   256},
        LengthCase{"Email", R"(UPDATE "AspNetUsers" SET "Email" = $1)", 256},
        LengthCase{"NormalizedEmail", R"(UPDATE "AspNetUsers" SET "NormalizedEmail" = $1)", 256},
        LengthCase{"BannedBy",
                   R"(INSERT INTO "BannedUsers" ("AspNetUserId", "BannedThrough", "BannedBy")
                      VALUES ('seed', TIMESTAMP '2030-01-01', $1))",
                   450},
        LengthCase{
            "DeviceAppBuild",
            R"(INSERT INTO "UserDeviceInfo" ("AspNetUserId", "AppBuild") VALUES ('seed', $1))",
            150},
        LengthCase{
            "DeviceAppVersion",
            R"(INSERT INTO "UserDeviceInfo" ("AspNetUserId", "AppVersion") VALUES ('seed', $1))",
            50},
        LengthCase{"OpenAIMessageId", R"(UPDATE "Messages" SET "OpenAIMessageId" = $1)", 100},
        LengthCase{"ImageUrl",
                   R"(INSERT INTO "MessageImages" ("MessageId", "ImageUrl")
                      SELECT min("MessageId"), $1 FROM "Messages")",
                   500},
        LengthCase{"StatisticPlatform",
                   R"(INSERT INTO "MessageStatistics" ("MessageId", "Platform")
                      SELECT min("MessageId"), $1 FROM "Messages")",
                   20},
        LengthCase{"StatisticLanguage",
                   R"(INSERT INTO "MessageStatistics" ("MessageId", "Language")
                      SELECT min("MessageId"), $1 FROM "Messages")",
                   150},
        LengthCase{"ResourceExternalUrl", R"(UPDATE "Resources" SET "ExternalUrl" = $1)", 500}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.Name; });

// One write and the state the schema answers with (nullptr: accepted).
struct WriteCase {
    // Becomes the last part of the test name, so it may hold only ASCII letters, digits and
    // underscores and must be unique within its instantiation.
    const char* Name;
    const char* Sql;
    // A five-character SQLSTATE, which names the kind of violation but not the column or
    // constraint behind it. Each refused statement should therefore have just one thing wrong with
    // it.
    const char* RefusedWith;

    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.Name; }
};

class WriteRuleTest : public MainSchemaTest, public testing::WithParamInterface<WriteCase> {};

// Serves three instantiations, whose prefixes Required, References and Uniqueness keep their test
// names apart.
TEST_P(WriteRuleTest, IsAnsweredAsTheModelStates) {
    const auto& c = GetParam();
    // The answer is that of the statement alone. A constraint deferred to commit would not show up
    // here, as the transaction ends in a rollback.
    const auto error = Db().TryInRolledBackTransaction(c.Sql);
    if (c.RefusedWith) {
        // Guards the dereference below; an accepted write leaves the optional empty.
        ASSERT_TRUE(error.has_value()) << "accepted";
        EXPECT_EQ(error->SqlState(), c.RefusedWith) << error->what();
    } else {
        EXPECT_FALSE(error.has_value()) << StateOf(error);
    }
}

// Gives the null pointer a readable name in the tables below, where it sits in the same place as a
// state.
constexpr const char* kAccepted = nullptr;

// A column left out of an INSERT gets its default, or NULL if it has none, and NULL in a required
// column is refused. The cases that take min() from a parent table need its seed row: over an
// empty table min() is NULL, and the key would then cause the same state as the column under test.
// Agreements have no generated key, so leaving it out is refused, while 0 is stored like every
// other number.
INSTANTIATE_TEST_SUITE_P(
    Required, WriteRuleTest,
    testing::Values(
        WriteCase{"MessageWithoutText",
                  R"(INSERT INTO "Messages" ("AspNetUserId", "ThreadId", "MessageRoleId",
                     "MessageTypeId") SELECT 'seed', min("ThreadId"), 1, 1 FROM "Threads")",
                  States::NotNullViolation},
        WriteCase{"MessageWithoutMember",
                  R"(INSERT INTO "Messages" ("ThreadId", "MessageRoleId", "MessageTypeId", "Text")
                     SELECT min("ThreadId"), 1, 1, 't' FROM "Threads")",
                  States::NotNullViolation},
        WriteCase{
            "ImageWithoutUrl",
            R"(INSERT INTO "MessageImages" ("MessageId") SELECT min("MessageId") FROM "Messages")",
            States::NotNullViolation},
        WriteCase{"TranslationWithoutContent",
                  R"(INSERT INTO "AgreementTranslations" ("AgreementId", "LanguageCode", "Title")
                     VALUES (1, 'en', 't'))",
                  States::NotNullViolation},
        WriteCase{"AgreementWithoutTitleOrContent", "SELECT add_agreement(3)", kAccepted},
        WriteCase{"AgreementWithoutKey",
                  R"(INSERT INTO "Agreements" ("EffectiveDate", "IsRequired", "AgreementTypeId")
                     VALUES (TIMESTAMP '2024-01-01', true, 1))",
                  States::NotNullViolation},
        WriteCase{"AgreementUnderKeyZero", "SELECT add_agreement(0)", kAccepted},
        WriteCase{"BanWithoutReasonOrBanner",
                  R"(INSERT INTO "BannedUsers" ("AspNetUserId", "BannedThrough")
                     VALUES ('seed', TIMESTAMP '2030-01-01'))",
                  kAccepted},
        WriteCase{"BanWithoutMember",
                  R"(INSERT INTO "BannedUsers" ("BannedThrough") VALUES (TIMESTAMP '2030-01-01'))",
                  States::NotNullViolation},
        WriteCase{
            "ResourceWithoutCoverImage",
            R"(INSERT INTO "Resources" ("ResourceId", "Title", "FileName", "IsActive", "IsNew",
                     "DateCreated") VALUES (9, 't', 'f', true, false, now()))",
            States::NotNullViolation}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.Name; });

// The keys 999999 and 999 stand for parents that do not exist; the seed has resources 1 and 2
// only. The session of 'nobody' is accepted, which pins down that UserSessions has no foreign key
// to the members, whereas a session message does need an existing session.
INSTANTIATE_TEST_SUITE_P(
    References, WriteRuleTest,
    testing::Values(
        WriteCase{"CitationWithoutVersion",
                  R"(INSERT INTO "CitationHistory" ("MessageId", "ResourceId", "PageNumber",
                     "Phrase", "DateCreated") SELECT min("MessageId"), 1, 3, 'p', now()
                     FROM "Messages")",
                  kAccepted},
        WriteCase{"CitationOfUnknownMessage",
                  R"(INSERT INTO "CitationHistory" ("MessageId", "ResourceId", "PageNumber",
                     "Phrase", "DateCreated") VALUES (999999, 1, 3, 'p', now()))",
                  States::ForeignKeyViolation},
        WriteCase{"CitationOfUnknownResource",
                  R"(INSERT INTO "CitationHistory" ("MessageId", "ResourceId", "PageNumber",
                     "Phrase", "DateCreated") SELECT min("MessageId"), 999, 3, 'p', now()
                     FROM "Messages")",
                  States::ForeignKeyViolation},
        WriteCase{"SessionOfUnknownMember",
                  R"(INSERT INTO "UserSessions" ("AspNetUserId", "StartedAt", "EndedAt",
                     "MessageCount", "ThreadCount", "DateComputed")
                     VALUES ('nobody', now(), now(), 0, 0, now()))",
                  kAccepted},
        WriteCase{"SessionMessageOfUnknownSession",
                  R"(INSERT INTO "UserSessionMessages" ("UserSessionId", "MessageId",
                     "SequenceInSession") VALUES (999999, 1, 1))",
                  States::ForeignKeyViolation}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.Name; });

// Both rows of a pair come from one statement, so no case depends on another. Grouping by
// generate_series(1, 2) gives one output row per number, each with the same min() key: two seed
// announcements times two numbers make four joined rows, grouped into two duplicates. Without the
// GROUP BY the aggregate would return a single row and nothing would clash. Accepted cases mark
// the edge of each index: a language or version number may recur under another parent, and NULL
// user names do not collide, because a unique index treats NULLs as distinct.
INSTANTIATE_TEST_SUITE_P(
    Uniqueness, WriteRuleTest,
    testing::Values(
        WriteCase{"SecondAgreementTranslationInOneLanguage",
                  R"(INSERT INTO "AgreementTranslations" ("AgreementId", "LanguageCode", "Title",
                     "Content") VALUES (1, 'en', 't', 'c'), (1, 'en', 't', 'c'))",
                  States::UniqueViolation},
        WriteCase{"SameLanguageForAnotherAgreement",
                  R"(INSERT INTO "AgreementTranslations" ("AgreementId", "LanguageCode", "Title",
                     "Content") VALUES (1, 'en', 't', 'c'), (2, 'en', 't', 'c'))",
                  kAccepted},
        WriteCase{"SecondAnnouncementTranslationInOneLanguage",
                  R"(INSERT INTO "AnnouncementTranslations" ("AnnouncementId", "LanguageCode",
                     "Title", "Content") SELECT min("AnnouncementId"), 'de', 't', 'c'
                     FROM "Announcements", generate_series(1, 2) GROUP BY generate_series)",
                  States::UniqueViolation},
        WriteCase{"SecondTopicTranslationInOneLanguage",
                  R"(INSERT INTO "TrendingTopicTranslations" ("TrendingTopicId", "LanguageCode",
                     "Topic", "SampleQuestion") SELECT min("TrendingTopicId"), 'fr', 't', 'q'
                     FROM "TrendingTopics", generate_series(1, 2) GROUP BY generate_series)",
                  States::UniqueViolation},
        WriteCase{"TwoMembersWithOneUserName",
                  "SELECT add_member('a1', 'SAME'), add_member('a2', 'SAME')",
                  States::UniqueViolation},
        WriteCase{"TwoMembersWithoutUserName", "SELECT add_member('b1'), add_member('b2')",
                  kAccepted},
        WriteCase{"TwoMembersWithOneEmail",
                  "SELECT add_member('c1', NULL, 'SAME'), add_member('c2', NULL, 'SAME')",
                  kAccepted},
        WriteCase{"TwoReadMarksOfOneMember",
                  R"(INSERT INTO "AnnouncementReads" ("AnnouncementId", "AspNetUserId")
                     SELECT min("AnnouncementId"), 'seed' FROM "Announcements",
                     generate_series(1, 2) GROUP BY generate_series)",
                  kAccepted},
        WriteCase{"TwoAcceptancesOfOneMember",
                  R"(INSERT INTO "UserAgreements" ("AgreementId", "UserId", "DateAgreed")
                     VALUES (1, 'seed', now()), (1, 'seed', now()))",
                  kAccepted},
        WriteCase{"TwoSharesWithOneToken",
                  R"(INSERT INTO "SharedMessages" ("ShareToken", "MessageId", "AspNetUserId",
                     "IsActive") SELECT '6f1c8a52-0d3e-4b8e-9a65-2f7d0c1e4b11', min("MessageId"),
                     'seed', true FROM "Messages", generate_series(1, 2) GROUP BY generate_series)",
                  States::UniqueViolation},
        WriteCase{"TwoSharesOfOneMessage",
                  R"(INSERT INTO "SharedMessages" ("ShareToken", "MessageId", "AspNetUserId",
                     "IsActive") SELECT gen_random_uuid(), min("MessageId"), 'seed', true
                     FROM "Messages", generate_series(1, 2) GROUP BY generate_series)",
                  kAccepted},
        WriteCase{"SecondVersionWithOneNumber",
                  R"(INSERT INTO "ResourceVersions" ("ResourceId", "VersionNumber", "FileName")
                     VALUES (1, 1, 'a.pdf'), (1, 1, 'b.pdf'))",
                  States::UniqueViolation},
        WriteCase{"SameVersionNumberOfAnotherResource",
                  R"(INSERT INTO "ResourceVersions" ("ResourceId", "VersionNumber", "FileName")
                     VALUES (1, 1, 'a.pdf'), (2, 1, 'b.pdf'))",
                  kAccepted}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.Name; });

// A row inserted without the defaulted columns: every returned condition must hold.
struct DefaultCase {
    const char* Name;
    // Each condition becomes one column of the returned row, so a single INSERT can check several
    // defaults.
    const char* Sql;  // INSERT ... RETURNING <boolean conditions>

    friend void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.Name; }
};

class DefaultTest : public MainSchemaTest, public testing::WithParamInterface<DefaultCase> {};

// Lets the INSERT itself return the verdicts, so the stored values are judged inside the database
// and in the same transaction. The time conditions use near_now, which allows less than 60 seconds
// from the current UTC time; a default in local time one hour off would differ by 3600 seconds and
// fail.
TEST_P(DefaultTest, DatabaseFillsTheDefaults) {
    // The object needs a name: an unnamed temporary would be destroyed at the end of this line and
    // roll back before the INSERT ran.
    const RolledBackTransaction transaction(Db());
    const auto rows = Db().Query(GetParam().Sql);
    // Protects rows[0] below, and also catches a statement that lacks its RETURNING clause, since
    // that gives no rows.
    ASSERT_EQ(rows.size(), 1u);
    // PostgreSQL writes a true boolean as "t" in text form. The failure message counts from 1, in
    // the order of the RETURNING list.
    for (std::size_t i = 0; i < rows[0].size(); ++i)
        EXPECT_EQ(rows[0][i], "t") << "condition " << i + 1;
}

// A case speaks only for the columns it leaves out. The Resource case supplies DateCreated itself,
// so it checks just the priority of 10 and the library flag. The translation case also checks that
// the database generates a key above zero.
INSTANTIATE_TEST_SUITE_P(
    MainSchema, DefaultTest,
    testing::Values(
        DefaultCase{"Thread",
                    R"(INSERT INTO "Threads" ("AspNetUserId") VALUES ('seed') RETURNING
                       "IsArchived" = false, near_now("DateCreated"), near_now("LastUpdated"))"},
        DefaultCase{"Message",
                    R"(WITH t AS (SELECT add_thread('seed') AS id)
                       INSERT INTO "Messages" ("AspNetUserId", "ThreadId", "MessageRoleId",
                       "MessageTypeId", "Text") SELECT 'seed', id, 1, 1, 't' FROM t RETURNING
                       "ModerationStatusTypeId" = 0, near_now("DateCreated"))"},
        DefaultCase{"TranslationKeyAndCreation",
                    R"(INSERT INTO "AgreementTranslations" ("AgreementId", "LanguageCode", "Title",
                       "Content") VALUES (2, 'es', 't', 'c') RETURNING
                       "AgreementTranslationId" > 0, near_now("DateCreated"))"},
        DefaultCase{
            "Image",
            R"(INSERT INTO "MessageImages" ("MessageId", "ImageUrl") SELECT min("MessageId"),
                       'u' FROM "Messages" RETURNING near_now("UploadedAt"))"},
        DefaultCase{"Device",
                    R"(INSERT INTO "UserDeviceInfo" ("AspNetUserId") VALUES ('seed') RETURNING
                       near_now("DateCreated"), near_now("LastSeen"))"},
        DefaultCase{"Share",
                    R"(INSERT INTO "SharedMessages" ("ShareToken", "MessageId", "AspNetUserId",
                       "IsActive") SELECT gen_random_uuid(), min("MessageId"), 'seed', true
                       FROM "Messages" RETURNING near_now("DateCreated"))"},
        DefaultCase{"Resource",
                    R"(INSERT INTO "Resources" ("ResourceId", "Title", "FileName", "CoverImageUrl",
                       "IsActive", "IsNew", "DateCreated") VALUES (7, 't', 'f', 'c', true, false,
                       now()) RETURNING "Priority" = 10, "IncludeInResourceLibrary")"},
        DefaultCase{"ResourceVersion",
                    R"(INSERT INTO "ResourceVersions" ("ResourceId", "VersionNumber", "FileName")
                       VALUES (2, 5, 'f.pdf') RETURNING near_now("DateCreated"))"}),
    [](const testing::TestParamInfo<DefaultCase>& info) { return info.param.Name; });

// Rows set up, a principal deleted: either refused, or its dependents gone with it.
struct DeleteCase {
    const char* Name;
    // May hold several statements. It has to create the dependent rows, because a table that was
    // empty from the start would pass the count check without proving anything.
    const char* Setup;
    const char* Delete;
    // Null means that the delete must succeed. When a state is given, EmptiedTables is not read
    // and stays empty.
    const char* RefusedWith;
    // The whole table is counted, so only tables that the seed leaves empty can be listed.
    // Messages cannot, as the seed's own message would remain.
    std::vector<const char*> EmptiedTables;  // tables whose rows (from the setup) must be gone

    friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.Name; }
};

class DeleteTest : public MainSchemaTest, public testing::WithParamInterface<DeleteCase> {};

// Setup, delete and counts share one open transaction, so the delete sees the setup's rows and the
// counts see what the delete left. A delete that matched no row would be accepted too, but its
// dependents would still be there and the count would show them.
TEST_P(DeleteTest, FollowsTheDeleteBehaviour) {
    const auto& c = GetParam();
    const RolledBackTransaction transaction(Db());
    Db().Execute(c.Setup);
    // Returns the error instead of throwing it, as a refusal is the expected result in many cases.
    const auto error = Db().TryExecute(c.Delete);
    // No query may follow in this branch: after a failed statement PostgreSQL rejects everything
    // until the rollback.
    if (c.RefusedWith) {
        // The has_value() test comes first and short-circuits, so an accepted delete fails the
        // expectation without reading an empty optional.
        EXPECT_TRUE(error.has_value() && error->SqlState() == c.RefusedWith) << StateOf(error);
    } else {
        EXPECT_FALSE(error.has_value()) << StateOf(error);
        for (const char* table : c.EmptiedTables) {
            // The double quotes keep the mixed-case name; PostgreSQL would fold an unquoted one to
            // lower case and not find the table. The count is compared as text.
            EXPECT_EQ(Db().Scalar("SELECT count(*) FROM \"" + std::string(table) + "\""), "0")
                << table;
        }
    }
}

// Uses a member made by the setup instead of 'seed', who already owns a thread and a message that
// would block the delete in every case.
constexpr const char* kDeleteMember = R"(DELETE FROM "AspNetUsers" WHERE "Id" = 'gone')";
// The member is added in a statement of its own before the thread that refers to it. The inner
// add_thread call runs first and hands its generated key to add_message.
constexpr const char* kThreadWithMessage =
    "SELECT add_member('gone'); SELECT add_message('gone', add_thread('gone'));";

// The setups keep relationships apart. SharedMessageStays has 'seed' share a message of 'gone', so
// only the link to the message can refuse; MemberWhoSharedStays turns this round and leaves only
// the link to the member. Images and statistics are tied to a message alone, so their
// disappearance after a thread is deleted shows that the cascade runs through the messages.
// Announcement deletes find their target through the dependent table, because add_announcement()
// generates a key that the SQL text cannot know.
INSTANTIATE_TEST_SUITE_P(
    MainSchema, DeleteTest,
    testing::Values(
        DeleteCase{"AgreementTakesItsTranslations",
                   R"(SELECT add_agreement(5); INSERT INTO "AgreementTranslations" ("AgreementId",
                      "LanguageCode", "Title", "Content") VALUES (5, 'en', 't', 'c'))",
                   R"(DELETE FROM "Agreements" WHERE "AgreementId" = 5)",
                   nullptr,
                   {"AgreementTranslations"}},
        DeleteCase{"AcceptedAgreementStays",
                   R"(SELECT add_agreement(5); INSERT INTO "UserAgreements" ("AgreementId",
                      "UserId", "DateAgreed") VALUES (5, 'seed', now()))",
                   R"(DELETE FROM "Agreements" WHERE "AgreementId" = 5)",
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"AnnouncementTakesItsTranslations",
                   R"(INSERT INTO "AnnouncementTranslations" ("AnnouncementId", "LanguageCode",
                      "Title", "Content") SELECT add_announcement(), 'en', 't', 'c')",
                   R"(DELETE FROM "Announcements" WHERE "AnnouncementId" IN
                      (SELECT "AnnouncementId" FROM "AnnouncementTranslations"))",
                   nullptr,
                   {"AnnouncementTranslations"}},
        DeleteCase{"ReadAnnouncementStays",
                   R"(INSERT INTO "AnnouncementReads" ("AnnouncementId", "AspNetUserId")
                      SELECT add_announcement(), 'seed')",
                   R"(DELETE FROM "Announcements" WHERE "AnnouncementId" IN
                      (SELECT "AnnouncementId" FROM "AnnouncementReads"))",
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"MemberTakesDeletionRequests",
                   R"(SELECT add_member('gone'); INSERT INTO "AspNetUserDeletionRequests"
                      ("AspNetUserId") VALUES ('gone'))",
                   kDeleteMember,
                   nullptr,
                   {"AspNetUserDeletionRequests"}},
        DeleteCase{"BannedMemberStays",
                   R"(SELECT add_member('gone'); INSERT INTO "BannedUsers" ("AspNetUserId",
                      "BannedThrough") VALUES ('gone', TIMESTAMP '2030-01-01'))",
                   kDeleteMember,
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"MemberWithDeviceStays",
                   R"(SELECT add_member('gone'); INSERT INTO "UserDeviceInfo" ("AspNetUserId")
                      VALUES ('gone'))",
                   kDeleteMember,
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"MemberWithReadMarkStays",
                   R"(SELECT add_member('gone'); INSERT INTO "AnnouncementReads" ("AnnouncementId",
                      "AspNetUserId") SELECT min("AnnouncementId"), 'gone' FROM "Announcements")",
                   kDeleteMember,
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"MemberWithAcceptanceStays",
                   R"(SELECT add_member('gone'); INSERT INTO "UserAgreements" ("AgreementId",
                      "UserId", "DateAgreed") VALUES (1, 'gone', now()))",
                   kDeleteMember,
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"MemberWithThreadStays",
                   kThreadWithMessage,
                   kDeleteMember,
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"ThreadTakesMessagesImagesAndStatistics",
                   R"(SELECT add_member('gone');
                      SELECT add_message('gone', add_thread('gone'));
                      INSERT INTO "MessageImages" ("MessageId", "ImageUrl")
                          SELECT "MessageId", 'u' FROM "Messages" WHERE "AspNetUserId" = 'gone';
                      INSERT INTO "MessageStatistics" ("MessageId")
                          SELECT "MessageId" FROM "Messages" WHERE "AspNetUserId" = 'gone';)",
                   R"(DELETE FROM "Threads" WHERE "AspNetUserId" = 'gone')",
                   nullptr,
                   {"MessageImages", "MessageStatistics"}},
        DeleteCase{"ThreadWithCitedMessageStays",
                   R"(SELECT add_member('gone');
                      INSERT INTO "CitationHistory" ("MessageId", "ResourceId", "PageNumber",
                          "Phrase", "DateCreated")
                          SELECT add_message('gone', add_thread('gone')), 1, 1, 'p', now();)",
                   R"(DELETE FROM "Threads" WHERE "AspNetUserId" = 'gone')",
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"SharedMessageStays",
                   R"(SELECT add_member('gone');
                      INSERT INTO "SharedMessages" ("ShareToken", "MessageId", "AspNetUserId",
                          "IsActive") SELECT gen_random_uuid(), add_message('gone',
                          add_thread('gone')), 'seed', true;)",
                   R"(DELETE FROM "Messages" WHERE "AspNetUserId" = 'gone')",
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"MemberWhoSharedStays",
                   R"(SELECT add_member('gone');
                      INSERT INTO "SharedMessages" ("ShareToken", "MessageId", "AspNetUserId",
                          "IsActive") SELECT gen_random_uuid(), min("MessageId"), 'gone', true
                          FROM "Messages";)",
                   kDeleteMember,
                   States::ForeignKeyViolation,
                   {}},
        DeleteCase{"SessionTakesItsMessages",
                   R"(INSERT INTO "UserSessionMessages" ("UserSessionId", "MessageId",
                      "SequenceInSession") SELECT min("UserSessionId"), 1, 1 FROM "UserSessions")",
                   R"(DELETE FROM "UserSessions")",
                   nullptr,
                   {"UserSessionMessages"}},
        DeleteCase{"ResourceTakesItsVersions",
                   R"(SELECT add_resource(8); INSERT INTO "ResourceVersions" ("ResourceId",
                      "VersionNumber", "FileName") VALUES (8, 1, 'v.pdf'))",
                   R"(DELETE FROM "Resources" WHERE "ResourceId" = 8)",
                   nullptr,
                   {"ResourceVersions"}}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace Velmora::ServerModel::Models
