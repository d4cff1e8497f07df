/*
 * Each test runs SQL against a real PostgreSQL database and judges the schema by what the server
 * answers, either an SQLSTATE, booleans computed over stored rows, or index definitions. The
 * shared fixture builds the tables from the Velmora model and then runs a helper script, which
 * adds insert functions and a few seed rows that later statements rely on. Table-driven cases
 * cover single writes, defaults and deletes, while tests with several steps open their own
 * transaction. Cases reuse the same keys and count whole tables, so they hold only while no other
 * case's rows remain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server-model/ModelNames.h"
#include "server-model/catalog/SchemaTestDatabase.h"
#include "server-model/contexts/VelmoraContext.h"

// The library, review, gamification and analytics tables of the main schema, created from the
// model on a real PostgreSQL server: unique indexes, defaults, cascades from a member, refusals
// while rows still depend on a principal, and the filtered index.
namespace Velmora::Tests::Schema {
namespace {

namespace States = Postgres::SqlStates;
namespace Names = ServerModel::Names;

// Helpers inside the test database: they fill the required columns a case does not look at.
constexpr const char* kHelpers = R"sql(
CREATE FUNCTION add_member(id text) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "AspNetUsers" ("Id", "EmailConfirmed", "PhoneNumberConfirmed", "TwoFactorEnabled",
        "LockoutEnabled", "AccessFailedCount", "LastLoginDate", "DateCreated",
        "GamificationEnabled", "PersonaPromptingEnabled")
    VALUES (id, false, false, false, false, 0, TIMESTAMP '2024-01-01', TIMESTAMP '2024-01-01',
        true, true)
$$;
CREATE FUNCTION add_message(member text) RETURNS integer LANGUAGE sql AS $$
    WITH thread AS (INSERT INTO "Threads" ("AspNetUserId") VALUES (member) RETURNING "ThreadId")
    INSERT INTO "Messages" ("AspNetUserId", "ThreadId", "MessageRoleId", "MessageTypeId", "Text")
    SELECT member, "ThreadId", 1, 1, 'text' FROM thread RETURNING "MessageId"
$$;
CREATE FUNCTION add_badge(badge_key text) RETURNS integer LANGUAGE sql AS $$
    INSERT INTO "BadgeDefinitions" ("BadgeKey", "Name", "Description", "Category", "Tier",
        "TierOrder", "IconName", "CriteriaType", "IsHidden", "SortOrder", "IsActive")
    VALUES (badge_key, 'n', 'd', 'c', 'bronze', 1, 'i', 't', false, 1, true)
    RETURNING "BadgeDefinitionId"
$$;
CREATE FUNCTION add_resource(id integer) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "Resources" ("ResourceId", "Title", "FileName", "CoverImageUrl", "IsActive",
        "IsNew", "DateCreated")
    VALUES (id, 'title', 'file.pdf', 'cover.png', true, false, TIMESTAMP '2024-01-01')
$$;
CREATE FUNCTION add_figure(resource integer) RETURNS integer LANGUAGE sql AS $$
    INSERT INTO "ResourceFigures" ("ResourceId", "PageNumber", "CreatedAt")
    VALUES (resource, 1, now()) RETURNING "ResourceFigureId"
$$;
CREATE FUNCTION add_domain() RETURNS integer LANGUAGE sql AS $$
    INSERT INTO "BehaviorDomains" ("IsActive", "DateCreated") VALUES (true, now())
    RETURNING "BehaviorDomainId"
$$;
CREATE FUNCTION add_intent() RETURNS integer LANGUAGE sql AS $$
    INSERT INTO "BehaviorIntents" ("IsActive", "DateCreated") VALUES (true, now())
    RETURNING "BehaviorIntentId"
$$;
CREATE FUNCTION add_classification(domain integer, intent integer, message integer)
RETURNS void LANGUAGE sql AS $$
    INSERT INTO "MessageBehaviorClassifications" ("MessageId", "BehaviorDomainId",
        "DomainConfidence", "IsPrimaryDomain", "BehaviorIntentId", "IntentConfidence",
        "ComplexityTier", "IsCaseBased", "HasSpecificValues", "DateCreated")
    VALUES (message, domain, 0.875, true, intent, 0.5, 2, false, false, now())
$$;
CREATE FUNCTION add_contribution(member text) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "UserContributions" ("AspNetUserId", "ContributionType", "Body")
    VALUES (member, 'feedback', 'body')
$$;
CREATE FUNCTION add_event(member text, message integer) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "EngagementEvents" ("AspNetUserId", "MessageId", "EventType")
    VALUES (member, message, 'copy')
$$;
CREATE FUNCTION add_review(message integer) RETURNS void LANGUAGE sql AS $$
    INSERT INTO "RetrievalCandidateReview" ("MessageId", "AspNetUserId", "FeedbackType")
    VALUES (message, 'seed', -2)
$$;
CREATE FUNCTION near_now(stamp timestamp) RETURNS boolean LANGUAGE sql AS $$
    SELECT abs(extract(epoch FROM stamp - (now() AT TIME ZONE 'UTC'))) < 60
$$;
CREATE FUNCTION count_of(tab regclass, member text) RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE n bigint;
BEGIN
    EXECUTE format('SELECT count(*) FROM %s WHERE "AspNetUserId" = $1', tab) INTO n USING member;
    RETURN n;
END
$$;
SELECT add_member('seed'), add_member('other');
SELECT add_message('seed');
SELECT add_badge('seed-badge');
SELECT add_resource(1);
SELECT add_figure(1);
INSERT INTO "ResourceCategories" ("ResourceCategoryId", "Category", "Order") VALUES (1, 'c', 1);
)sql";

// GoogleTest runs the suite setup once per test suite, and each instantiation of a parameterised
// test is its own suite. The schema is therefore built afresh for each of the three groups of
// writes, for the defaults, for the deletes and for the plain tests here, and the cases inside one
// suite share one database.
class MainSchemaEdgeCases : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The tables must exist before kHelpers runs, because PostgreSQL checks the body of an
        // SQL-language function when it is created. The script's seed rows also have an order:
        // add_message needs the member 'seed', and add_figure(1) needs resource 1. It leaves two
        // members, one message, the badge 'seed-badge', resource 1 with one figure, and category
        // 1. Cases use these either by literal key or through min() over the table, which avoids
        // depending on a generated id.
        database_ = CreateSchemaDatabase(
            "velmora_main_catalog", ServerModel::Models::VelmoraContext::BuiltModel(), kHelpers);
    }
    static void TearDownTestSuite() { database_.reset(); }

    // Valid only between suite setup and teardown, since it dereferences the pointer without a
    // check. Callers borrow the connection, and the fixture keeps ownership.
    static PgConnection& Db() { return *database_; }

private:
    // A static of the base class, so all the derived test classes share this one pointer. That
    // works because GoogleTest runs suites one after another and each teardown empties it before
    // the next setup fills it.
    static inline std::unique_ptr<PgConnection> database_;
};

// A case pairs one SQL statement with the answer it must get, either kAccepted or the SQLSTATE of
// a refusal. Where a rule needs two rows to break it, both are written by the same statement, so a
// case needs no separate setup. The three instantiations below differ only in the kind of rule
// they look at.
class MainWriteTest : public MainSchemaEdgeCases, public testing::WithParamInterface<WriteCase> {};

TEST_P(MainWriteTest, IsAnsweredAsTheModelStates) {
    ExpectAnswer(Db(), GetParam());
}

// Generic, because the write, default and delete cases are different types that have only Name in
// common here. GoogleTest builds the test name from the result, so within one instantiation names
// must be unique, not empty, and made of characters it accepts, which excludes spaces and hyphens.
auto CaseName = [](const auto& info) { return std::string(info.param.Name); };

// Cross joining with generate_series(1, 2) and grouping by it gives two rows holding the same
// min() id, which is how one INSERT produces a duplicate pair. Refusals sit beside accepted
// neighbours that show how wide a key is: a figure may have annotations 'v1' and 'v2' but not 'v2'
// twice, and a member may hold two badges but not one badge twice. The seed rows matter, as
// without a figure the join would yield no rows and nothing would be refused. Brand names and
// category links are accepted twice because no unique rule covers them.
INSTANTIATE_TEST_SUITE_P(
    Uniqueness, MainWriteTest,
    testing::Values(
        WriteCase{"TwoBadgesWithOneKey", "SELECT add_badge('k'), add_badge('k')",
                  States::UniqueViolation},
        WriteCase{"SecondBadgeRowOfAMember",
                  R"(INSERT INTO "UserBadges" ("AspNetUserId", "BadgeDefinitionId",
                     "CurrentProgress", "IsEarned") SELECT 'seed', min("BadgeDefinitionId"), 0,
                     false FROM "BadgeDefinitions", generate_series(1, 2)
                     GROUP BY generate_series)",
                  States::UniqueViolation},
        WriteCase{"BadgeRowsOfAMemberForTwoBadges",
                  R"(INSERT INTO "UserBadges" ("AspNetUserId", "BadgeDefinitionId",
                     "CurrentProgress", "IsEarned") VALUES ('seed', add_badge('a'), 0, false),
                     ('seed', add_badge('b'), 0, false))",
                  kAccepted},
        WriteCase{"OneBadgeForTwoMembers",
                  R"(INSERT INTO "UserBadges" ("AspNetUserId", "BadgeDefinitionId",
                     "CurrentProgress", "IsEarned") SELECT member, min("BadgeDefinitionId"), 0,
                     false FROM "BadgeDefinitions", (VALUES ('seed'), ('other')) m (member)
                     GROUP BY member)",
                  kAccepted},
        WriteCase{"SecondProfileOfAMember",
                  R"(INSERT INTO "UserGamificationProfiles" ("AspNetUserId") VALUES ('seed'),
                     ('seed'))",
                  States::UniqueViolation},
        WriteCase{"SecondAnnotationOfAFigureAndVersion",
                  R"(INSERT INTO "ResourceFigureAnnotations" ("ResourceFigureId", "CalloutsJson",
                     "ModelVersion") SELECT min("ResourceFigureId"), '[]', 'v2'
                     FROM "ResourceFigures", generate_series(1, 2) GROUP BY generate_series)",
                  States::UniqueViolation},
        WriteCase{"AnnotationsOfAFigureInTwoVersions",
                  R"(INSERT INTO "ResourceFigureAnnotations" ("ResourceFigureId", "CalloutsJson",
                     "ModelVersion") SELECT min("ResourceFigureId"), '[]', 'v' || generate_series
                     FROM "ResourceFigures", generate_series(1, 2) GROUP BY generate_series)",
                  kAccepted},
        WriteCase{"SecondReviewOfAMessage",
                  R"(SELECT add_review(min("MessageId")), add_review(min("MessageId"))
                     FROM "Messages")",
                  States::UniqueViolation},
        WriteCase{"SecondRunWithOneKey",
                  R"(INSERT INTO "BehaviorIntelligenceRuns" ("RunKey", "LastProcessedAt")
                     VALUES ('nightly', now()), ('nightly', now()))",
                  States::UniqueViolation},
        WriteCase{"SecondBehaviorProfileOfAMember",
                  R"(INSERT INTO "UserBehaviorProfiles" ("AspNetUserId", "TotalClassifiedMessages",
                     "TotalSessions", "EligibleSessions", "DomainBreadth", "IntentBreadth",
                     "EvidenceSeekingScore", "StandardsRelianceScore", "CaseReasoningScore",
                     "DepthScore", "SessionDepthMedian", "RepeatWorkflowRate",
                     "TemporalBurstiness", "DateComputed")
                     SELECT 'seed', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, now()
                     FROM generate_series(1, 2))",
                  States::UniqueViolation},
        WriteCase{"TwoDrugsWithOneBrandName",
                  R"(INSERT INTO "DrugReferences" ("BrandName", "IsActive", "DateCreated")
                     VALUES ('Same', true, now()), ('Same', true, now()))",
                  kAccepted},
        WriteCase{"OneResourceTwiceInACategory",
                  R"(INSERT INTO "ResourceCategoryRelationships" ("ResourceId",
                     "ResourceCategoryId", "ResourceCategoryOrder") VALUES (1, 1, 1), (1, 1, 2))",
                  kAccepted}),
    CaseName);

// Length limits are tested on both sides of the edge where a pair exists: 20 characters fit in
// Tier and 21 do not, 2000 fit in ResourceUrl and 2001 do not. The Tier updates have no WHERE and
// need at least one badge to act on, which 'seed-badge' provides; on an empty table the long value
// would never be tried. The pair of points rows isolates the required column, since leaving out
// Description is accepted and leaving out ActivityType as well is refused. A contribution's member
// must exist, while its message and reviewer are stored as plain values.
INSTANTIATE_TEST_SUITE_P(
    RequiredAndLengths, MainWriteTest,
    testing::Values(
        WriteCase{"BadgeWithoutCriteriaTarget", "SELECT add_badge('no-target')", kAccepted},
        WriteCase{"BadgeWithoutName",
                  R"(INSERT INTO "BadgeDefinitions" ("BadgeKey", "Description", "Category", "Tier",
                     "TierOrder", "IconName", "CriteriaType", "IsHidden", "SortOrder", "IsActive")
                     VALUES ('k', 'd', 'c', 't', 1, 'i', 't', false, 1, true))",
                  States::NotNullViolation},
        WriteCase{"BadgeTierOf21Characters",
                  R"(UPDATE "BadgeDefinitions" SET "Tier" = repeat('t', 21))",
                  States::StringDataRightTruncation},
        WriteCase{"BadgeTierOf20Characters",
                  R"(UPDATE "BadgeDefinitions" SET "Tier" = repeat('t', 20))", kAccepted},
        WriteCase{"PointsWithoutDescription",
                  R"(INSERT INTO "PointsHistory" ("AspNetUserId", "Points", "ActivityType",
                     "QualityMultiplier") VALUES ('seed', 5, 'visit', 1))",
                  kAccepted},
        WriteCase{"PointsWithoutActivityType",
                  R"(INSERT INTO "PointsHistory" ("AspNetUserId", "Points", "QualityMultiplier")
                     VALUES ('seed', 5, 1))",
                  States::NotNullViolation},
        WriteCase{"ContributionOfUnknownMember", "SELECT add_contribution('nobody')",
                  States::ForeignKeyViolation},
        WriteCase{"ContributionNamingNoMessage",
                  R"(INSERT INTO "UserContributions" ("AspNetUserId", "ContributionType", "Body",
                     "MessageId", "ReviewedByUserId") VALUES ('seed', 'error', 'b', 999999,
                     'nobody'))",
                  kAccepted},
        WriteCase{"ContributionBodyOfAnyLength",
                  R"(INSERT INTO "UserContributions" ("AspNetUserId", "ContributionType", "Body")
                     VALUES ('seed', 'use-case', repeat('b', 100000)))",
                  kAccepted},
        WriteCase{"ContributionResourceUrlOf2001Characters",
                  R"(INSERT INTO "UserContributions" ("AspNetUserId", "ContributionType", "Body",
                     "ResourceUrl") VALUES ('seed', 'resource', 'b', repeat('u', 2001)))",
                  States::StringDataRightTruncation},
        WriteCase{"ContributionResourceUrlOf2000Characters",
                  R"(INSERT INTO "UserContributions" ("AspNetUserId", "ContributionType", "Body",
                     "ResourceUrl") VALUES ('seed', 'resource', 'b', repeat('u', 2000)))",
                  kAccepted},
        WriteCase{"CategoryOf51Characters",
                  R"(INSERT INTO "ResourceCategories" ("ResourceCategoryId", "Category", "Order")
                     VALUES (2, repeat('c', 51), 1))",
                  States::StringDataRightTruncation},
        WriteCase{"CategoryWithoutKey",
                  R"(INSERT INTO "ResourceCategories" ("Category", "Order") VALUES ('c', 1))",
                  States::NotNullViolation},
        WriteCase{"ClaimWithoutMessageOrMember",
                  R"(INSERT INTO "UnverifiedClaims" ("ClaimText", "VerificationReason")
                     VALUES ('claim', 'reason'))",
                  kAccepted},
        WriteCase{"ReviewWithoutMessage",
                  R"(INSERT INTO "RetrievalCandidateReview" ("AspNetUserId", "FeedbackType")
                     VALUES ('seed', 1))",
                  States::NotNullViolation},
        WriteCase{"RunWithoutLastMessage",
                  R"(INSERT INTO "BehaviorIntelligenceRuns" ("RunKey", "LastProcessedAt")
                     VALUES ('first', now()))",
                  kAccepted}),
    CaseName);

// Refusals for an unknown principal make the other references real, so that only one can be the
// cause: the unknown domain 999999 comes with an intent from add_intent(), and the unknown session
// comes with a workflow pattern inserted in the same statement. That works because PostgreSQL
// checks foreign keys at the end of the statement, when the new pattern is already visible. The
// accepted cases mark columns without a foreign key, such as the message of an event or
// classification and the member of a behaviour profile. Code that writes those columns gets no
// existence check from the database.
INSTANTIATE_TEST_SUITE_P(
    References, MainWriteTest,
    testing::Values(
        WriteCase{"ClassificationOfUnknownDomain",
                  "SELECT add_classification(999999, add_intent(), 1)",
                  States::ForeignKeyViolation},
        WriteCase{"ClassificationOfUnknownMessage",
                  "SELECT add_classification(add_domain(), add_intent(), 999999)", kAccepted},
        WriteCase{"EventWithoutMessage", "SELECT add_event('seed', NULL)", kAccepted},
        WriteCase{"EventNamingNoMessage", "SELECT add_event('seed', 999999)", kAccepted},
        WriteCase{"EventWithoutMember", "SELECT add_event(NULL, 1)", States::NotNullViolation},
        WriteCase{"BehaviorProfileOfUnknownMember",
                  R"(INSERT INTO "UserBehaviorProfiles" ("AspNetUserId", "TotalClassifiedMessages",
                     "TotalSessions", "EligibleSessions", "DomainBreadth", "IntentBreadth",
                     "EvidenceSeekingScore", "StandardsRelianceScore", "CaseReasoningScore",
                     "DepthScore", "SessionDepthMedian", "RepeatWorkflowRate",
                     "TemporalBurstiness", "DateComputed")
                     VALUES ('nobody', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, now()))",
                  kAccepted},
        WriteCase{"SessionWorkflowOfUnknownSession",
                  R"(WITH p AS (INSERT INTO "WorkflowPatterns" ("IsActive", "DateCreated")
                     VALUES (true, now()) RETURNING "WorkflowPatternId")
                     INSERT INTO "SessionWorkflows" ("UserSessionId", "WorkflowPatternId",
                     "Confidence", "DateCreated") SELECT 999999, "WorkflowPatternId", 0.5, now()
                     FROM p)",
                  States::ForeignKeyViolation},
        WriteCase{"AccessLogOfUnknownResource",
                  R"(INSERT INTO "ResourceAccessLog" ("ResourceId", "AspNetUserId", "DateCreated")
                     VALUES (999, 'seed', now()))",
                  States::ForeignKeyViolation}),
    CaseName);

// Cases insert a row with the defaulted columns left out and return a list of booleans about it.
// RETURNING reads the row as stored, after defaults and rounding have been applied, so no second
// query is needed.
class MainDefaultTest : public MainSchemaEdgeCases,
                        public testing::WithParamInterface<ConditionCase> {};

TEST_P(MainDefaultTest, DatabaseFillsTheDefaults) {
    ExpectConditions(Db(), GetParam());
}

// near_now accepts a stamp within 60 seconds of the current UTC time. A default that wrote local
// time at an offset of two hours would be 7200 seconds away and fail. The multiplier is also
// compared as text, because 1.5 and 1.5000 are equal as numbers and only the text shows the four
// decimals. In the same way a confidence of 0.8755 would become 0.876 in a numeric column with
// three decimals and no longer match. Review uses message 424242, which needs no message row
// because that column is not a foreign key.
INSTANTIATE_TEST_SUITE_P(
    MainSchema, MainDefaultTest,
    testing::Values(
        ConditionCase{"Profile",
                      R"(INSERT INTO "UserGamificationProfiles" ("AspNetUserId") VALUES ('seed')
                         RETURNING "TotalPoints" = 0, "CurrentLevel" = 1, "LastActiveDate" IS NULL,
                         near_now("DateCreated"), near_now("LastUpdated"))"},
        ConditionCase{"BadgeDefinition",
                      R"(INSERT INTO "BadgeDefinitions" ("BadgeKey", "Name", "Description",
                         "Category", "Tier", "TierOrder", "IconName", "CriteriaType", "IsHidden",
                         "SortOrder", "IsActive") VALUES ('defaults', 'n', 'd', 'c', 'gold', 3,
                         'i', 't', false, 1, true) RETURNING "Threshold" = 1,
                         "PointsAwarded" = 0, near_now("DateCreated"), "CriteriaTarget" IS NULL)"},
        ConditionCase{"MemberBadge",
                      R"(INSERT INTO "UserBadges" ("AspNetUserId", "BadgeDefinitionId",
                         "CurrentProgress", "IsEarned") VALUES ('seed', add_badge('b'), 0, false)
                         RETURNING near_now("DateCreated"), near_now("LastUpdated"),
                         "DateEarned" IS NULL)"},
        ConditionCase{"Points",
                      R"(INSERT INTO "PointsHistory" ("AspNetUserId", "Points", "ActivityType",
                         "QualityMultiplier") VALUES ('seed', 5, 'visit', 1.5) RETURNING
                         near_now("DateCreated"), "QualityMultiplier" = 1.5,
                         "QualityMultiplier"::text = '1.5000')"},
        ConditionCase{"Contribution",
                      R"(INSERT INTO "UserContributions" ("AspNetUserId", "ContributionType",
                         "Body") VALUES ('seed', 'feedback', 'b') RETURNING "Status" = 'Pending',
                         NOT "IsFeatured", near_now("DateCreated"), near_now("LastUpdated"),
                         "ReviewedAt" IS NULL)"},
        ConditionCase{"Claim",
                      R"(INSERT INTO "UnverifiedClaims" ("ClaimText", "VerificationReason")
                         VALUES ('c', 'r') RETURNING "Status" = 'Pending',
                         near_now("DateCreated"))"},
        ConditionCase{"Review",
                      R"(INSERT INTO "RetrievalCandidateReview" ("MessageId", "AspNetUserId",
                         "FeedbackType") VALUES (424242, 'seed', 1) RETURNING "Status" = 'Pending',
                         "EngagementCount" = 0, near_now("FirstSeenAt"),
                         "LastReviewedAt" IS NULL)"},
        ConditionCase{"Annotation",
                      R"(INSERT INTO "ResourceFigureAnnotations" ("ResourceFigureId",
                         "CalloutsJson") SELECT min("ResourceFigureId"), '[]' FROM "ResourceFigures"
                         RETURNING "ModelVersion" = 'callouts-v1', near_now("GeneratedAt"))"},
        ConditionCase{"EngagementEvent",
                      R"(INSERT INTO "EngagementEvents" ("AspNetUserId", "EventType")
                         VALUES ('seed', 'open') RETURNING near_now("EventTime"),
                         "MessageId" IS NULL)"},
        ConditionCase{"Classification",
                      R"(INSERT INTO "MessageBehaviorClassifications" ("MessageId",
                         "BehaviorDomainId", "DomainConfidence", "IsPrimaryDomain",
                         "BehaviorIntentId", "IntentConfidence", "ComplexityTier", "IsCaseBased",
                         "HasSpecificValues", "DateCreated") VALUES (1, add_domain(), 0.8755,
                         true, add_intent(), 0.5, 255, false, false, now()) RETURNING
                         "DomainConfidence" = 0.8755, "ClassificationId" > 0)"}),
    CaseName);

// The default cases write these texts by hand in their SQL instead of building them from the
// constants. A changed constant therefore has to be followed there too, and this comparison points
// at the constant directly. It writes no rows, so it needs no transaction.
TEST_F(MainSchemaEdgeCases, InitialTextsMatchTheLiterals) {
    // The literals the defaults above spell out are the ones the model carries.
    EXPECT_EQ(Names::Values::InitialReviewStatus, "Pending");
    EXPECT_EQ(Names::Values::DefaultCalloutModelVersion, "callouts-v1");
}

// The database fills LastUpdated on insert only, and an update leaves the old value in place. Code
// that changes a badge row or a profile has to set the column itself if the stamp is to move.
TEST_F(MainSchemaEdgeCases, UpdatingABadgeRowOrProfileKeepsLastUpdated) {
    // It must be a named object, because an unnamed temporary would be destroyed at the end of
    // this line and the statements below would run outside its scope.
    const RolledBackTransaction transaction(Db());
    // The stamps are set to a fixed past date instead of being left to the default. In PostgreSQL
    // now() stays the same for a whole transaction, so a default stamp that was rewritten by the
    // update could look unchanged. The updates have no WHERE and touch every row of both tables.
    Db().Execute(R"(
        INSERT INTO "UserBadges" ("AspNetUserId", "BadgeDefinitionId", "CurrentProgress",
            "IsEarned", "LastUpdated") VALUES ('seed', add_badge('u'), 0, false,
            TIMESTAMP '2024-02-02');
        INSERT INTO "UserGamificationProfiles" ("AspNetUserId", "LastUpdated")
            VALUES ('seed', TIMESTAMP '2024-02-02');
        UPDATE "UserBadges" SET "CurrentProgress" = 3, "IsEarned" = true;
        UPDATE "UserGamificationProfiles" SET "TotalPoints" = 40;)");
    // One differing row turns bool_and false. Over no rows it gives null, not true, so the check
    // cannot pass when both tables are empty. The server sends true as the text 't'.
    EXPECT_EQ(Db().Scalar(R"(SELECT bool_and("LastUpdated" = TIMESTAMP '2024-02-02') FROM
                             (SELECT "LastUpdated" FROM "UserBadges" UNION ALL
                              SELECT "LastUpdated" FROM "UserGamificationProfiles") rows)"),
              "t");
}

// A member who shared a message cannot be deleted until the share rows are gone; then the
// delete takes the member's badges, profile, points, contributions and engagement events, and
// leaves the rows that name the member by value only.
TEST_F(MainSchemaEdgeCases, MemberDeleteCascadesOnceShareRowsAreGone) {
    // The savepoint used further down is only allowed inside an open transaction, so this object
    // has to come first and live until the end of the test.
    const RolledBackTransaction transaction(Db());
    // 'leaver' gets a row in each table that is counted later, so a count of 0 proves a removal
    // and a count of 1 proves that the row survived. The shared message is one that already exists
    // and not one written by 'leaver', which keeps the rules for a member's own messages and
    // threads out of the result.
    Db().Execute(R"(
        SELECT add_member('leaver');
        INSERT INTO "UserBadges" ("AspNetUserId", "BadgeDefinitionId", "CurrentProgress",
            "IsEarned") VALUES ('leaver', add_badge('x'), 1, true);
        INSERT INTO "UserGamificationProfiles" ("AspNetUserId") VALUES ('leaver');
        INSERT INTO "PointsHistory" ("AspNetUserId", "Points", "ActivityType",
            "QualityMultiplier") VALUES ('leaver', 10, 'visit', 1);
        SELECT add_contribution('leaver');
        SELECT add_event('leaver', 1);
        INSERT INTO "SharedMessages" ("ShareToken", "MessageId", "AspNetUserId", "IsActive")
            SELECT gen_random_uuid(), min("MessageId"), 'leaver', true FROM "Messages";
        INSERT INTO "UnverifiedClaims" ("AspNetUserId", "ClaimText", "VerificationReason")
            VALUES ('leaver', 'c', 'r');
        INSERT INTO "RetrievalCandidateReview" ("MessageId", "AspNetUserId", "FeedbackType")
            VALUES (777, 'leaver', 1);
        INSERT INTO "GuidanceWorkflowSessions" ("ThreadId", "AspNetUserId", "IsActive",
            "DateCreated", "LastUpdated") VALUES (1, 'leaver', true, now(), now());)");
    const char* deleteMember = R"(DELETE FROM "AspNetUsers" WHERE "Id" = 'leaver')";

    // PostgreSQL rejects every further statement in a transaction once one has failed, until it is
    // rolled back. The savepoint comes after the setup and before the delete, so returning to it
    // clears the failed state and keeps the rows inserted above.
    Db().Execute("SAVEPOINT before_delete");
    const auto refused = Db().TryExecute(deleteMember);
    // TryExecute hands back the error if there was one, so a value means the delete was refused.
    // This has to be an ASSERT, because the next line reads the error and must not be reached
    // without one.
    ASSERT_TRUE(refused.has_value()) << "a member with share rows was deleted";
    EXPECT_EQ(refused->SqlState(), States::ForeignKeyViolation);
    Db().Execute("ROLLBACK TO SAVEPOINT before_delete");

    // Only the share rows change between the two attempts, and the same delete statement is used
    // again. Its success therefore shows that those rows alone were holding the member back.
    Db().Execute(R"(DELETE FROM "SharedMessages" WHERE "AspNetUserId" = 'leaver')");
    const auto accepted = Db().TryExecute(deleteMember);
    ASSERT_FALSE(accepted.has_value()) << StateOf(accepted);
    for (const char* table : {"UserBadges", "UserGamificationProfiles", "PointsHistory",
                              "UserContributions", "EngagementEvents"}) {
        // count_of takes a regclass, and PostgreSQL folds unquoted names to lower case when it
        // resolves one. Without the added double quotes UserBadges would be looked up as
        // userbadges and not be found.
        EXPECT_EQ(Db().Scalar("SELECT count_of($1, 'leaver')", {'"' + std::string(table) + '"'}),
                  "0")
            << table;
    }
    // These rows still carry the id of a member who no longer exists, so readers of the three
    // tables must cope with that. Because count_of filters on the id itself, a count of 1 also
    // rules out that the delete set the column to null.
    for (const char* table :
         {"UnverifiedClaims", "RetrievalCandidateReview", "GuidanceWorkflowSessions"}) {
        EXPECT_EQ(Db().Scalar("SELECT count_of($1, 'leaver')", {'"' + std::string(table) + '"'}),
                  "1")
            << table;
    }
}

// A case holds setup SQL, one delete, the expected answer and, for accepted deletes, boolean
// queries about what is left. The refused cases give no such queries, as the SQLSTATE is the whole
// result.
class MainDeleteTest : public MainSchemaEdgeCases,
                       public testing::WithParamInterface<DeleteCase> {};

TEST_P(MainDeleteTest, FollowsTheDeleteBehaviour) {
    ExpectDeleteBehaviour(Db(), GetParam());
}

// The remaining counts cover whole tables, so seed rows enter into them. After resource 8 is
// deleted one figure must remain, the seeded one of resource 1, while the annotation is gone
// through two cascades, from resource to figure and from figure to annotation. Access logs and
// category links work the other way and block the delete, so they have to be removed before a
// resource can go. A category link protects both of its ends. In the session case one session
// joined with two patterns makes two workflow rows, and deleting the session takes both.
INSTANTIATE_TEST_SUITE_P(
    MainSchema, MainDeleteTest,
    testing::Values(
        DeleteCase{"BadgeDefinitionTakesMembersRows",
                   R"(INSERT INTO "UserBadges" ("AspNetUserId", "BadgeDefinitionId",
                      "CurrentProgress", "IsEarned") VALUES ('seed', add_badge('gone'), 0, false))",
                   R"(DELETE FROM "BadgeDefinitions" WHERE "BadgeKey" = 'gone')",
                   kAccepted,
                   {R"(SELECT count(*) = 0 FROM "UserBadges")"}},
        DeleteCase{"ResourceTakesItsVersionsFiguresAndAnnotations",
                   R"(SELECT add_resource(8);
                      INSERT INTO "ResourceVersions" ("ResourceId", "VersionNumber", "FileName")
                          VALUES (8, 1, 'v.pdf');
                      INSERT INTO "ResourceFigureAnnotations" ("ResourceFigureId", "CalloutsJson")
                          VALUES (add_figure(8), '[]');)",
                   R"(DELETE FROM "Resources" WHERE "ResourceId" = 8)",
                   kAccepted,
                   {R"(SELECT count(*) = 0 FROM "ResourceVersions")",
                    R"(SELECT count(*) = 1 FROM "ResourceFigures")",
                    R"(SELECT count(*) = 0 FROM "ResourceFigureAnnotations")"}},
        DeleteCase{"OpenedResourceStays",
                   R"(SELECT add_resource(8); INSERT INTO "ResourceAccessLog" ("ResourceId",
                      "AspNetUserId", "Origin", "DateCreated") VALUES (8, 'seed', 'library',
                      now()))",
                   R"(DELETE FROM "Resources" WHERE "ResourceId" = 8)",
                   States::ForeignKeyViolation},
        DeleteCase{"CategorisedResourceStays",
                   R"(SELECT add_resource(8); INSERT INTO "ResourceCategoryRelationships"
                      ("ResourceId", "ResourceCategoryId", "ResourceCategoryOrder")
                      VALUES (8, 1, 1))",
                   R"(DELETE FROM "Resources" WHERE "ResourceId" = 8)",
                   States::ForeignKeyViolation},
        DeleteCase{"CategoryWithLinksStays",
                   R"(INSERT INTO "ResourceCategoryRelationships" ("ResourceId",
                      "ResourceCategoryId", "ResourceCategoryOrder") VALUES (1, 1, 1))",
                   R"(DELETE FROM "ResourceCategories" WHERE "ResourceCategoryId" = 1)",
                   States::ForeignKeyViolation},
        DeleteCase{"MemberWhoOpenedAResourceStays",
                   R"(SELECT add_member('gone'); INSERT INTO "ResourceAccessLog" ("ResourceId",
                      "AspNetUserId", "DateCreated") VALUES (1, 'gone', now()))",
                   R"(DELETE FROM "AspNetUsers" WHERE "Id" = 'gone')", States::ForeignKeyViolation},
        DeleteCase{"FigureTakesItsAnnotations",
                   R"(INSERT INTO "ResourceFigureAnnotations" ("ResourceFigureId", "CalloutsJson")
                      VALUES (add_figure(1), '[]'))",
                   R"(DELETE FROM "ResourceFigures")",
                   kAccepted,
                   {R"(SELECT count(*) = 0 FROM "ResourceFigureAnnotations")"}},
        DeleteCase{"DomainTakesItsClassifications",
                   "SELECT add_classification(add_domain(), add_intent(), 1)",
                   R"(DELETE FROM "BehaviorDomains")",
                   kAccepted,
                   {R"(SELECT count(*) = 0 FROM "MessageBehaviorClassifications")"}},
        DeleteCase{"IntentTakesItsClassifications",
                   "SELECT add_classification(add_domain(), add_intent(), 1)",
                   R"(DELETE FROM "BehaviorIntents")",
                   kAccepted,
                   {R"(SELECT count(*) = 0 FROM "MessageBehaviorClassifications")"}},
        DeleteCase{"SessionAndPatternTakeTheirWorkflows",
                   R"(INSERT INTO "UserSessions" ("AspNetUserId", "StartedAt", "EndedAt",
                          "MessageCount", "ThreadCount", "DateComputed")
                          VALUES ('seed', now(), now(), 1, 1, now());
                      INSERT INTO "WorkflowPatterns" ("IsActive", "DateCreated")
                          VALUES (true, now()), (true, now());
                      INSERT INTO "SessionWorkflows" ("UserSessionId", "WorkflowPatternId",
                          "Confidence", "DateCreated")
                          SELECT "UserSessionId", "WorkflowPatternId", 0.5, now()
                          FROM "UserSessions", "WorkflowPatterns";)",
                   R"(DELETE FROM "UserSessions")",
                   kAccepted,
                   {R"(SELECT count(*) = 0 FROM "SessionWorkflows")"}}),
    CaseName);

// The message index covers only the events that name a message; the time indexes read the
// newest events first.
TEST_F(MainSchemaEdgeCases, EngagementIndexesAreFilteredAndDescending) {
    // The indexdef column is PostgreSQL's own rendering of the index, not the text that created
    // it. The fragments searched for below must therefore follow the server's spelling, with its
    // quotes, parentheses and spacing. The name is compared exactly, including case.
    const auto definition = [](std::string_view index) {
        return *Db().Scalar("SELECT indexdef FROM pg_indexes WHERE indexname = $1",
                            {std::string(index)});
    };
    EXPECT_NE(definition(Names::Indexes::EngagementEventsMessage)
                  .find(R"(WHERE ("MessageId" IS NOT NULL))"),
              std::string::npos)
        << definition(Names::Indexes::EngagementEventsMessage);
    // The order of the columns is part of the check. With the member first and the time descending
    // after it, one member's newest events lie together at the start of that member's range.
    EXPECT_NE(definition(Names::Indexes::EngagementEventsUserNewestFirst)
                  .find(R"(("AspNetUserId", "EventTime" DESC))"),
              std::string::npos);
    // The server writes the word UNIQUE here only for a unique index, so a plain index of the same
    // name would fail. The columns are not checked at this point; the badge row cases in the
    // uniqueness group cover the pair.
    EXPECT_NE(definition(Names::Indexes::UserBadgesUserBadge).find("CREATE UNIQUE INDEX"),
              std::string::npos);
}

}  // namespace
}  // namespace Velmora::Tests::Schema
