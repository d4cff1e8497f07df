/*
 * Holds the model that VelmoraContext builds against tables of expected facts written out by hand,
 * so a change to the model must be made in both places. The tests reach the model through
 * MainModel and look entities up by name; the checks on sets, indexes and relationships also
 * compare order or count, so an addition fails as well as a loss. The later tests look at
 * default-constructed entities, compare some of their texts with the column defaults, and search
 * the generated SQL Server script for selected lines.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContext.h"
#include "server-model/modeling/ModelDumper.h"
#include "server-model/modeling/ModelFacets.h"
#include "server-model/sql/SqlServerSchemaGenerator.h"
#include "server-model/sql/SqlServerTypeMapper.h"

// The main context's entity sets and configuration steps, and the facts of the library,
// reference, review, gamification and behaviour-analytics entities: keys, columns, indexes,
// relationships and construction defaults.
namespace Velmora::ServerModel::Models {
namespace {

using Modeling::ConstantValue;
using Modeling::DeleteBehavior;
using Modeling::EntityType;
using Modeling::Model;
namespace Fragments = Names::Sql;
using ServerModel::Sql::SqlServerTypeMapper;

// Tests keep references and pointers to entities, properties and indexes found in this model, so
// it has to stay alive and in place while they run.
const Model& MainModel() {
    return VelmoraContext::BuiltModel();
}

// The "entity" lines of the dump, without the lines of properties and the rest.
std::vector<std::string> DumpedEntityLines(const Model& model) {
    // Works on the printed dump rather than on the entity list, so its caller also covers what the
    // dump prints and in which order.
    std::istringstream dump(Modeling::ModelDumper::Dump(model));
    std::vector<std::string> lines;
    for (std::string line; std::getline(dump, line);) {
        // The trailing space in the prefix keeps out longer words that begin the same way, and an
        // indented line never matches because the prefix must stand at the start.
        if (line.starts_with("entity ")) lines.push_back(line);
    }
    return lines;
}

// Builds the full line each row should produce and compares the two lists whole, so a missing set,
// an extra one or a swapped pair fails. Rows follow the declaration order of the sets, not the
// steps: SharedMessage has step 23 and stands before Thread with step 18.
TEST(MainContextCatalog, DumpShowsAllEntitySetsAndConfigurationStepsInOrder) {
    // Set, entity type and configuration step (0: none), in the context's declaration order.
    struct SetFact {
        const char* Set;
        const char* Entity;
        int Step;
    };
    const std::vector<SetFact> sets{
        {"BehaviorDomains", "BehaviorDomain", 0},
        {"BehaviorIntents", "BehaviorIntent", 0},
        {"MessageBehaviorClassifications", "MessageBehaviorClassification", 0},
        {"UserSessions", "UserSession", 0},
        {"UserSessionMessages", "UserSessionMessage", 0},
        {"TaxonomyProposals", "TaxonomyProposal", 0},
        {"BehaviorIntelligenceRuns", "BehaviorIntelligenceRun", 0},
        {"WorkflowPatterns", "WorkflowPattern", 0},
        {"SessionWorkflows", "SessionWorkflow", 0},
        {"UserBehaviorProfiles", "UserBehaviorProfile", 0},
        {"Agreements", "Agreement", 1},
        {"AgreementTranslations", "AgreementTranslation", 2},
        {"Announcements", "Announcement", 3},
        {"AnnouncementReads", "AnnouncementRead", 4},
        {"AnnouncementTranslations", "AnnouncementTranslation", 5},
        {"AspNetUsers", "AspNetUser", 6},
        {"AspNetUserDeletionRequests", "AspNetUserDeletionRequest", 7},
        {"BannedUsers", "BannedUser", 8},
        {"CitationHistories", "CitationHistory", 9},
        {"Messages", "Message", 10},
        {"MessageImages", "MessageImage", 11},
        {"MessageStatistics", "MessageStatistic", 12},
        {"Resources", "Resource", 13},
        {"ResourceAccessLogs", "ResourceAccessLog", 14},
        {"ResourceCategories", "ResourceCategory", 15},
        {"ResourceCategoryRelationships", "ResourceCategoryRelationship", 16},
        {"ResourceVersions", "ResourceVersion", 17},
        {"ResourceFigures", "ResourceFigure", 0},
        {"ResourceFigureAnnotations", "ResourceFigureAnnotation", 29},
        {"SharedMessages", "SharedMessage", 23},
        {"Threads", "Thread", 18},
        {"TrendingTopics", "TrendingTopic", 19},
        {"TrendingTopicTranslations", "TrendingTopicTranslation", 20},
        {"UserAgreements", "UserAgreement", 21},
        {"UserDeviceInfos", "UserDeviceInfo", 22},
        {"BadgeDefinitions", "BadgeDefinition", 24},
        {"UserBadges", "UserBadge", 25},
        {"UserGamificationProfiles", "UserGamificationProfile", 26},
        {"PointsHistories", "PointsHistory", 27},
        {"UserContributions", "UserContribution", 28},
        {"EngagementEvents", "EngagementEvent", 32},
        {"RetrievalCandidateReviews", "RetrievalCandidateReview", 31},
        {"UnverifiedClaims", "UnverifiedClaim", 30},
        {"DeviceReferences", "DeviceReference", 0},
        {"DrugReferences", "DrugReference", 0},
        {"GuidanceWorkflowSessions", "GuidanceWorkflowSession", 0},
    };
    // Guards the table itself: a row lost in an edit is reported here, by count, before the long
    // list comparison.
    ASSERT_EQ(sets.size(), 46u);
    std::vector<std::string> expected;
    int configured = 0;
    for (const auto& fact : sets) {
        // The table name is taken from the model, so this test does not judge it;
        // ExplicitTableNamesDifferFromTheirSets does. The first configured row gives "entity
        // Agreement set=Agreements table=", the table name and " configuration-step=1".
        const auto& entity = MainModel().GetEntity(fact.Entity);
        std::string line = std::string("entity ") + fact.Entity + " set=" + fact.Set +
                           " table=" + entity.TableName;
        // A step of 0 adds nothing to the line, so an entity that gains a configuration step in
        // the model fails until its row says so.
        if (fact.Step != 0) {
            line += " configuration-step=" + std::to_string(fact.Step);
            ++configured;
        }
        expected.push_back(line);
    }
    // Of the 46 rows, 14 have step 0, which leaves 32; their steps use each number from 1 to 32
    // once.
    EXPECT_EQ(configured, 32);
    EXPECT_EQ(DumpedEntityLines(MainModel()), expected);
}

// An entity's table is named after its set unless it is listed here. The loop covers every entity
// of the model, so a new explicit table name needs an entry.
TEST(MainContextCatalog, ExplicitTableNamesDifferFromTheirSets) {
    const std::map<std::string, std::string_view> explicitTables{
        {"ResourceAccessLog", Names::Tables::ResourceAccessLog},
        {"PointsHistory", Names::Tables::PointsHistory},
        {"RetrievalCandidateReview", Names::Tables::RetrievalCandidateReview},
        {"CitationHistory", Names::Tables::CitationHistory},
        {"UserDeviceInfo", Names::Tables::UserDeviceInfo},
    };
    for (const auto& entity : MainModel().EntityTypes) {
        const auto found = explicitTables.find(entity.Name);
        if (found == explicitTables.end()) {
            EXPECT_EQ(entity.TableName, *entity.EntitySetName) << entity.Name;
        } else {
            EXPECT_EQ(entity.TableName, found->second);
            // Keeps the list to real exceptions: an entry whose table equals its set name fails.
            EXPECT_NE(entity.TableName, *entity.EntitySetName) << entity.Name;
        }
    }
}

// Expected primary key of one entity. GeneratedByDatabase stands for an identity setting on the
// key column; where it is false the writer has to supply the value.
struct KeyFact {
    const char* Entity;
    std::vector<std::string> Columns;
    bool GeneratedByDatabase;
    const char* SqlServerType;
};

TEST(MainContextCatalog, KeysOfTheseEntities) {
    // Resource and ResourceCategory have int keys without identity, so an int key alone does not
    // mean a generated one. The two text keys are nvarchar(450), which is 900 bytes at two bytes a
    // character, the most SQL Server allows in a clustered index key.
    const std::vector<KeyFact> keys{
        {"Resource", {"ResourceId"}, false, "int"},
        {"ResourceAccessLog", {"ResourceAccessLogId"}, true, "int"},
        {"ResourceCategory", {"ResourceCategoryId"}, false, "int"},
        {"ResourceCategoryRelationship", {"ResourceCategoryRelationshipId"}, true, "int"},
        {"ResourceFigure", {"ResourceFigureId"}, true, "int"},
        {"ResourceFigureAnnotation", {"ResourceFigureAnnotationId"}, true, "int"},
        {"DrugReference", {"DrugReferenceId"}, true, "int"},
        {"DeviceReference", {"DeviceReferenceId"}, true, "int"},
        {"RetrievalCandidateReview", {"RetrievalCandidateReviewId"}, true, "int"},
        {"UnverifiedClaim", {"UnverifiedClaimId"}, true, "int"},
        {"BadgeDefinition", {"BadgeDefinitionId"}, true, "int"},
        {"UserBadge", {"UserBadgeId"}, true, "int"},
        {"UserGamificationProfile", {"UserGamificationProfileId"}, true, "int"},
        {"PointsHistory", {"PointsHistoryId"}, true, "int"},
        {"UserContribution", {"ContributionId"}, true, "int"},
        {"BehaviorDomain", {"BehaviorDomainId"}, true, "int"},
        {"BehaviorIntent", {"BehaviorIntentId"}, true, "int"},
        {"MessageBehaviorClassification", {"ClassificationId"}, true, "bigint"},
        {"TaxonomyProposal", {"ProposalId"}, true, "int"},
        {"BehaviorIntelligenceRun", {"RunKey"}, false, "nvarchar(450)"},
        {"WorkflowPattern", {"WorkflowPatternId"}, true, "int"},
        {"SessionWorkflow", {"SessionWorkflowId"}, true, "bigint"},
        {"UserBehaviorProfile", {"AspNetUserId"}, false, "nvarchar(450)"},
        {"EngagementEvent", {"EngagementEventId"}, true, "int"},
        {"GuidanceWorkflowSession", {"GuidanceWorkflowSessionId"}, true, "int"},
    };
    for (const auto& fact : keys) {
        const auto& entity = MainModel().GetEntity(fact.Entity);
        EXPECT_EQ(entity.PrimaryKey->Properties, fact.Columns) << fact.Entity;
        // The model leaves these key constraints without an explicit name, so giving one of them a
        // name fails here.
        EXPECT_FALSE(entity.PrimaryKey->Name.has_value()) << fact.Entity;
        // Each row has a single column, so looking at the first covers the whole key; a composite
        // key would need its other columns checked as well.
        const auto& key = entity.GetProperty(fact.Columns.front());
        EXPECT_EQ(key.Identity.has_value(), fact.GeneratedByDatabase) << fact.Entity;
        EXPECT_EQ(SqlServerTypeMapper::StoreType(entity, key), fact.SqlServerType) << fact.Entity;
    }
}

// Which explicit column type the model sets. Plain means none, which leaves the choice to the type
// mapper; the other two stand for type texts shared through Names::Sql.
enum class Type { Plain, Main, Activity };
// Where a column default comes from: nowhere, the shared SQL expression for the current time, or a
// fixed value given in the row.
enum class Default { None, Common, Constant };

// One expected column. The trailing members have defaults, so a plain column lists only entity,
// property and whether it is required; {} in the place of MaxLength means no length and lets a row
// go on to the column type.
struct ColumnFact {
    const char* Entity;
    const char* Property;
    bool Required;
    std::optional<int> MaxLength = std::nullopt;
    Type ColumnType = Type::Plain;
    Default DefaultKind = Default::None;
    // Read only when DefaultKind is Constant; a value given with another kind would go unchecked.
    std::optional<ConstantValue> Constant = std::nullopt;

    // gtest finds this by argument-dependent lookup and prints a failing row as, for example,
    // UserBadge.IsEarned instead of its raw bytes.
    friend void PrintTo(const ColumnFact& c, std::ostream* os) {
        *os << c.Entity << "." << c.Property;
    }
};

// Makes the std::string alternative explicit. Variants holding different alternatives compare
// unequal, so expected values must be built with the type the model stores.
ConstantValue Text(std::string_view text) {
    return std::string(text);
}
// Widens to the 64-bit alternative for the same reason: the literals 0 and 1 in the table are int.
ConstantValue Integer(std::int64_t value) {
    return value;
}

// Every configured column of these entities, and unconfigured ones that must stay plain.
const std::vector<ColumnFact> kColumns{
    {"ResourceAccessLog", "AspNetUserId", true, 450},
    {"ResourceAccessLog", "Origin", false, 50},
    {"ResourceAccessLog", "StartingPageNumber", false},
    {"ResourceAccessLog", "DateCreated", true, {}, Type::Main},
    {"ResourceCategory", "Category", true, 50},
    {"ResourceCategory", "Order", true},
    {"ResourceFigure", "ImageUrl", false},
    {"ResourceFigure", "CaptionText", false},
    {"ResourceFigure", "CreatedAt", true},
    {"ResourceFigureAnnotation", "CalloutsJson", true},
    {"ResourceFigureAnnotation", "ModelVersion", true, 50, Type::Plain, Default::Constant,
     Text(Names::Values::DefaultCalloutModelVersion)},
    {"ResourceFigureAnnotation", "GeneratedAt", true, {}, Type::Main, Default::Common},
    {"DrugReference", "BrandName", false},
    {"DrugReference", "IsActive", true},
    {"DrugReference", "DateModified", false},
    {"DeviceReference", "TherapySearchTerms", false},
    {"DeviceReference", "IsActive", true},
    {"RetrievalCandidateReview", "MessageId", true},
    {"RetrievalCandidateReview", "AspNetUserId", true, 450},
    {"RetrievalCandidateReview", "FeedbackType", true},
    {"RetrievalCandidateReview", "QueryText", false},
    {"RetrievalCandidateReview", "ResponseTextPreview", false, 500},
    {"RetrievalCandidateReview",
     "EngagementCount",
     true,
     {},
     Type::Plain,
     Default::Constant,
     Integer(0)},
    {"RetrievalCandidateReview", "Status", true, 50, Type::Plain, Default::Constant,
     Text(Names::Values::InitialReviewStatus)},
    {"RetrievalCandidateReview", "StaffNotes", false},
    {"RetrievalCandidateReview", "FirstSeenAt", true, {}, Type::Main, Default::Common},
    {"RetrievalCandidateReview", "LastReviewedAt", false, {}, Type::Main},
    {"UnverifiedClaim", "MessageId", false},
    {"UnverifiedClaim", "AspNetUserId", false, 450},
    {"UnverifiedClaim", "ClaimText", true, 2000},
    {"UnverifiedClaim", "CitedRef", false, 100},
    {"UnverifiedClaim", "VerificationReason", true, 100},
    {"UnverifiedClaim", "Status", true, 50, Type::Plain, Default::Constant,
     Text(Names::Values::InitialReviewStatus)},
    {"UnverifiedClaim", "DateCreated", true, {}, Type::Main, Default::Common},
    {"BadgeDefinition", "BadgeKey", true, 100},
    {"BadgeDefinition", "Name", true, 200},
    {"BadgeDefinition", "Description", true, 500},
    {"BadgeDefinition", "Category", true, 50},
    {"BadgeDefinition", "Tier", true, 20},
    {"BadgeDefinition", "TierOrder", true},
    {"BadgeDefinition", "IconName", true, 100},
    {"BadgeDefinition", "CriteriaType", true, 50},
    {"BadgeDefinition", "CriteriaTarget", false, 100},
    {"BadgeDefinition", "Threshold", true, {}, Type::Plain, Default::Constant, Integer(1)},
    {"BadgeDefinition", "PointsAwarded", true, {}, Type::Plain, Default::Constant, Integer(0)},
    {"BadgeDefinition", "IsHidden", true},
    {"BadgeDefinition", "SortOrder", true},
    {"BadgeDefinition", "IsActive", true},
    {"BadgeDefinition", "DateCreated", true, {}, Type::Main, Default::Common},
    {"UserBadge", "AspNetUserId", true, 450},
    {"UserBadge", "CurrentProgress", true},
    {"UserBadge", "IsEarned", true},
    {"UserBadge", "DateEarned", false, {}, Type::Main},
    {"UserBadge", "DateCreated", true, {}, Type::Main, Default::Common},
    {"UserBadge", "LastUpdated", true, {}, Type::Main, Default::Common},
    {"UserGamificationProfile", "AspNetUserId", true, 450},
    {"UserGamificationProfile",
     "TotalPoints",
     true,
     {},
     Type::Plain,
     Default::Constant,
     Integer(0)},
    {"UserGamificationProfile",
     "CurrentLevel",
     true,
     {},
     Type::Plain,
     Default::Constant,
     Integer(1)},
    {"UserGamificationProfile", "LastActiveDate", false, {}, Type::Activity},
    {"UserGamificationProfile", "DateCreated", true, {}, Type::Main, Default::Common},
    {"UserGamificationProfile", "LastUpdated", true, {}, Type::Main, Default::Common},
    {"PointsHistory", "AspNetUserId", true, 450},
    {"PointsHistory", "Points", true},
    {"PointsHistory", "ActivityType", true, 50},
    {"PointsHistory", "Description", false, 200},
    {"PointsHistory", "RelatedEntityId", false},
    {"PointsHistory", "QualityMultiplier", true},
    {"PointsHistory", "DateCreated", true, {}, Type::Main, Default::Common},
    {"UserContribution", "AspNetUserId", true, 450},
    {"UserContribution", "ContributionType", true, 50},
    {"UserContribution", "Title", false, 500},
    {"UserContribution", "Body", true},
    {"UserContribution", "MessageId", false},
    {"UserContribution", "ErrorCategory", false, 50},
    {"UserContribution", "ResourceUrl", false, 2000},
    {"UserContribution", "ResourceTopic", false, 500},
    {"UserContribution", "Status", true, 50, Type::Plain, Default::Constant,
     Text(Names::Values::InitialReviewStatus)},
    {"UserContribution", "StaffNotes", false},
    {"UserContribution", "ReviewedByUserId", false, 450},
    {"UserContribution", "ReviewedAt", false, {}, Type::Main},
    {"UserContribution",
     "IsFeatured",
     true,
     {},
     Type::Plain,
     Default::Constant,
     ConstantValue(false)},
    {"UserContribution", "DateCreated", true, {}, Type::Main, Default::Common},
    {"UserContribution", "LastUpdated", true, {}, Type::Main, Default::Common},
    {"MessageBehaviorClassification", "ComplexityTier", true},
    {"MessageBehaviorClassification", "ClassifierVersion", false},
    {"TaxonomyProposal", "DateResolved", false},
    {"BehaviorIntelligenceRun", "LastProcessedMessageId", false},
    {"BehaviorIntelligenceRun", "LastProcessedAt", true},
    {"UserBehaviorProfile", "FirstClassifiedAt", false},
    {"UserBehaviorProfile", "DomainDistribution", false},
    {"EngagementEvent", "AspNetUserId", true, 450},
    {"EngagementEvent", "MessageId", false},
    {"EngagementEvent", "EventType", true, 50},
    {"EngagementEvent", "TargetKey", false, 200},
    {"EngagementEvent", "PayloadJson", false},
    {"EngagementEvent", "EventTime", true, {}, Type::Main, Default::Common},
    {"GuidanceWorkflowSession", "ThreadId", true},
    {"GuidanceWorkflowSession", "EvidenceXml", false},
    {"GuidanceWorkflowSession", "IsActive", true},
    {"GuidanceWorkflowSession", "LastUpdated", true},
};

class ColumnFactTest : public testing::TestWithParam<ColumnFact> {};

// Checks in both directions: a length, type or default that the row leaves out must be absent from
// the model too.
TEST_P(ColumnFactTest, MatchesTheTable) {
    const auto& fact = GetParam();
    const auto& property = MainModel().GetEntity(fact.Entity).GetProperty(fact.Property);
    EXPECT_EQ(property.ColumnName, property.Name);
    EXPECT_EQ(!property.IsNullable, fact.Required);
    // Both sides are optional, so two absent lengths are equal and a length on one side alone
    // fails.
    EXPECT_EQ(property.MaxLength, fact.MaxLength);
    switch (fact.ColumnType) {
        case Type::Plain:
            EXPECT_FALSE(property.ColumnType.has_value());
            break;
        case Type::Main:
            EXPECT_EQ(property.ColumnType, Fragments::MainDateTimeType);
            break;
        case Type::Activity:
            EXPECT_EQ(property.ColumnType, Fragments::ActivityDateType);
            break;
    }
    switch (fact.DefaultKind) {
        case Default::None:
            // Tests for presence, not value: a default of 0 or false still counts as a default and
            // fails for a row that states none.
            EXPECT_FALSE(property.DefaultValue || property.DefaultValueSql);
            break;
        case Default::Common:
            // A default is recorded either as SQL or as a value, so this branch and the next each
            // rule out the other form.
            EXPECT_EQ(property.DefaultValueSql, Fragments::MainCurrentTimeDefault);
            EXPECT_FALSE(property.DefaultValue.has_value());
            break;
        case Default::Constant:
            EXPECT_EQ(property.DefaultValue, fact.Constant);
            EXPECT_FALSE(property.DefaultValueSql.has_value());
            break;
    }
    // No default constraint of these tables carries a name of its own.
    EXPECT_FALSE(property.DefaultConstraintName.has_value());
}

// Each row becomes a test of its own, such as UserBadge_IsEarned. gtest refuses repeated names, so
// a column can be listed once only, and the underscore replaces the dot because a test name may
// not contain one.
INSTANTIATE_TEST_SUITE_P(MainContextCatalog, ColumnFactTest, testing::ValuesIn(kColumns),
                         [](const testing::TestParamInfo<ColumnFact>& info) {
                             return std::string(info.param.Entity) + "_" + info.param.Property;
                         });

// Walks the whole model, not just the entities listed above, so a decimal property added anywhere
// must keep 18 digits with 4 of them after the point, which leaves 14 before it.
TEST(MainContextCatalog, EveryDecimalColumnKeepsFourFractionDigits) {
    // Counted because the loop skips a property that stops being a decimal; the total at the end,
    // 1 + 2 + 1 + 7, would then fall short of 11.
    int decimals = 0;
    for (const auto& entity : MainModel().EntityTypes) {
        for (const auto& property : entity.Properties) {
            if (property.Kind != Modeling::ValueKind::Decimal) continue;
            ++decimals;
            EXPECT_EQ(SqlServerTypeMapper::StoreType(entity, property), "decimal(18, 4)")
                << entity.Name << "." << property.Name;
        }
    }
    // QualityMultiplier, two confidences, one workflow confidence and seven profile scores.
    EXPECT_EQ(decimals, 11);
}

// One expected index. Columns is text, so column order and the desc marks are compared along with
// the names; an empty Filter requires an index without one.
struct IndexFact {
    const char* Entity;
    std::string_view Name;
    const char* Columns;  // as the dump writes them
    bool Unique;
    std::optional<Modeling::SqlFragment> Filter = std::nullopt;
};

// Runs in two passes: the first checks each listed index by name, the second compares the full
// list of index names of each entity, which catches extra indexes and a changed order.
TEST(MainContextCatalog, IndexesOfTheseEntitiesInTheirOrder) {
    namespace I = Names::Indexes;
    // Rows of one entity must stand in the order the model configures them, because the second
    // pass compares lists; the order between entities does not matter.
    const std::vector<IndexFact> expected{
        {"ResourceFigureAnnotation", I::ResourceFigureAnnotationsFigureVersion,
         "(ResourceFigureId, ModelVersion)", true},
        {"RetrievalCandidateReview", I::RetrievalCandidateReviewMessage, "(MessageId)", true},
        {"RetrievalCandidateReview", I::RetrievalCandidateReviewQueue, "(Status, FirstSeenAt desc)",
         false},
        {"UnverifiedClaim", I::UnverifiedClaimsQueue, "(Status, DateCreated desc)", false},
        {"BadgeDefinition", I::BadgeDefinitionsBadgeKey, "(BadgeKey)", true},
        {"BadgeDefinition", I::BadgeDefinitionsCategory, "(Category)", false},
        {"BadgeDefinition", I::BadgeDefinitionsTier, "(Tier)", false},
        {"UserBadge", I::UserBadgesUser, "(AspNetUserId)", false},
        {"UserBadge", I::UserBadgesUserEarned, "(AspNetUserId, IsEarned)", false},
        {"UserBadge", I::UserBadgesUserBadge, "(AspNetUserId, BadgeDefinitionId)", true},
        {"UserGamificationProfile", I::UserGamificationProfilesUser, "(AspNetUserId)", true},
        {"PointsHistory", I::PointsHistoryUser, "(AspNetUserId)", false},
        {"PointsHistory", I::PointsHistoryNewestFirst, "(DateCreated desc)", false},
        {"PointsHistory", I::PointsHistoryUserActivity, "(AspNetUserId, ActivityType, DateCreated)",
         false},
        {"UserContribution", I::UserContributionsUser, "(AspNetUserId)", false},
        {"UserContribution", I::UserContributionsNewestFirst, "(DateCreated desc)", false},
        {"UserContribution", I::UserContributionsTypeStatus, "(ContributionType, Status)", false},
        {"EngagementEvent", I::EngagementEventsUserNewestFirst, "(AspNetUserId, EventTime desc)",
         false},
        {"EngagementEvent", I::EngagementEventsMessage, "(MessageId)", false,
         Fragments::EngagementMessageIndexFilter},
        {"EngagementEvent", I::EngagementEventsTypeNewestFirst, "(EventType, EventTime desc)",
         false},
    };
    std::map<std::string, std::vector<std::string>> expectedByEntity;
    for (const auto& fact : expected) {
        expectedByEntity[fact.Entity].emplace_back(fact.Name);
        const auto* index = MainModel().GetEntity(fact.Entity).FindIndex(fact.Name);
        // A null result ends the test here, because the checks that follow dereference it.
        ASSERT_NE(index, nullptr) << fact.Name;
        // Relies on the column list being the first facet returned for an index, written like
        // (Status, FirstSeenAt desc).
        EXPECT_EQ(Modeling::ModelFacets::OfIndex(*index).front().Value, fact.Columns) << fact.Name;
        EXPECT_EQ(index->IsUnique, fact.Unique) << fact.Name;
        EXPECT_EQ(index->Filter, fact.Filter) << fact.Name;
    }
    // No other index, and the configured order; the remaining entities of these Parts have none.
    for (const char* name : {"ResourceAccessLog",
                             "ResourceCategory",
                             "ResourceCategoryRelationship",
                             "ResourceFigure",
                             "DrugReference",
                             "DeviceReference",
                             "RetrievalCandidateReview",
                             "UnverifiedClaim",
                             "BadgeDefinition",
                             "UserBadge",
                             "UserGamificationProfile",
                             "PointsHistory",
                             "UserContribution",
                             "BehaviorDomain",
                             "BehaviorIntent",
                             "MessageBehaviorClassification",
                             "TaxonomyProposal",
                             "BehaviorIntelligenceRun",
                             "WorkflowPattern",
                             "SessionWorkflow",
                             "UserBehaviorProfile",
                             "EngagementEvent",
                             "GuidanceWorkflowSession",
                             "ResourceFigureAnnotation"}) {
        std::vector<std::string> actual;
        for (const auto& index : MainModel().GetEntity(name).Indexes) actual.push_back(*index.Name);
        // An entity without rows above gets an empty list from operator[], so it must have no
        // index at all. ResourceAccessLog is such a case although it has two relationships: its
        // foreign keys bring no index with them in this model.
        EXPECT_EQ(actual, expectedByEntity[name]) << name;
    }
}

// One expected foreign key, seen from the dependent entity that holds the column. Navigation is
// the dependent's reference to the principal, Inverse the way back, with nullopt where the
// principal has none.
struct RelationshipFact {
    const char* Dependent;
    const char* Column;
    const char* Principal;
    const char* Navigation;
    std::optional<std::string> Inverse;
    bool OneToOne;
    DeleteBehavior OnDelete;
    std::optional<std::string_view> Name;  // empty: the default constraint name
};

TEST(MainContextCatalog, RelationshipsOfTheseEntities) {
    namespace F = Names::ForeignKeys;
    const auto Cascade = DeleteBehavior::Cascade;
    const auto NoAction = DeleteBehavior::NoAction;
    // Deletion behaviour differs by path. Removing a Resource cascades to its figures and from
    // them to their annotations, but access logs and category relationships are NoAction, so SQL
    // Server refuses the deletion while such rows remain. Removing an AspNetUser is likewise held
    // up by its access logs, while badges and points, for example, would go with it.
    const std::vector<RelationshipFact> expected{
        {"ResourceAccessLog", "AspNetUserId", "AspNetUser", "AspNetUser", "ResourceAccessLogs",
         false, NoAction, F::ResourceAccessLogUser},
        {"ResourceAccessLog", "ResourceId", "Resource", "Resource", "ResourceAccessLogs", false,
         NoAction, F::ResourceAccessLogResource},
        {"ResourceCategoryRelationship", "ResourceCategoryId", "ResourceCategory",
         "ResourceCategory", "ResourceCategoryRelationships", false, NoAction,
         F::ResourceCategoryRelationshipsCategory},
        {"ResourceCategoryRelationship", "ResourceId", "Resource", "Resource",
         "ResourceCategoryRelationships", false, NoAction,
         F::ResourceCategoryRelationshipsResource},
        {"ResourceFigure", "ResourceId", "Resource", "Resource", std::nullopt, false, Cascade,
         std::nullopt},
        {"ResourceFigureAnnotation", "ResourceFigureId", "ResourceFigure", "ResourceFigure",
         std::nullopt, false, Cascade, F::ResourceFigureAnnotationsFigure},
        {"UserBadge", "AspNetUserId", "AspNetUser", "AspNetUser", "UserBadges", false, Cascade,
         F::UserBadgesUser},
        {"UserBadge", "BadgeDefinitionId", "BadgeDefinition", "BadgeDefinition", "UserBadges",
         false, Cascade, F::UserBadgesBadgeDefinition},
        {"UserGamificationProfile", "AspNetUserId", "AspNetUser", "AspNetUser",
         "UserGamificationProfile", true, Cascade, F::UserGamificationProfilesUser},
        {"PointsHistory", "AspNetUserId", "AspNetUser", "AspNetUser", "PointsHistories", false,
         Cascade, F::PointsHistoryUser},
        {"UserContribution", "AspNetUserId", "AspNetUser", "AspNetUser", std::nullopt, false,
         Cascade, F::UserContributionsUser},
        {"MessageBehaviorClassification", "BehaviorDomainId", "BehaviorDomain", "BehaviorDomain",
         "MessageBehaviorClassifications", false, Cascade, std::nullopt},
        {"MessageBehaviorClassification", "BehaviorIntentId", "BehaviorIntent", "BehaviorIntent",
         "MessageBehaviorClassifications", false, Cascade, std::nullopt},
        {"SessionWorkflow", "UserSessionId", "UserSession", "UserSession", std::nullopt, false,
         Cascade, std::nullopt},
        {"SessionWorkflow", "WorkflowPatternId", "WorkflowPattern", "WorkflowPattern",
         "SessionWorkflows", false, Cascade, std::nullopt},
        {"EngagementEvent", "AspNetUserId", "AspNetUser", "AspNetUser", std::nullopt, false,
         Cascade, F::EngagementEventsUser},
    };
    std::map<std::string, std::size_t> expectedCount;
    for (const auto& fact : expected) {
        // Counts rows for the closing loop; UserBadge, for instance, ends at 2.
        ++expectedCount[fact.Dependent];
        const auto where = std::string(fact.Dependent) + "." + fact.Column;
        // The lookup takes a list of columns; the keys listed here have a single one each.
        const auto* fk = MainModel().GetEntity(fact.Dependent).FindForeignKey({fact.Column});
        ASSERT_NE(fk, nullptr) << where;
        EXPECT_EQ(fk->PrincipalEntity, fact.Principal) << where;
        EXPECT_EQ(fk->DependentNavigation, fact.Navigation) << where;
        EXPECT_EQ(fk->PrincipalNavigation, fact.Inverse) << where;
        // A one-to-one relationship is recorded as a unique foreign key; UserGamificationProfile
        // is the single row that expects it.
        EXPECT_EQ(fk->IsUnique, fact.OneToOne) << where;
        EXPECT_TRUE(fk->IsRequired) << where;
        EXPECT_EQ(fk->OnDelete, fact.OnDelete) << where;
        // A row without a name still makes a demand: the model must leave the constraint name
        // open, so adding an explicit name fails too.
        if (fact.Name) {
            EXPECT_EQ(fk->Name, std::string(*fact.Name)) << where;
        } else {
            EXPECT_FALSE(fk->Name.has_value()) << where;
        }
    }
    // Plain key values (messages, threads, members, reviewers) carry no relationship.
    for (const char* name : {"ResourceAccessLog",
                             "ResourceCategory",
                             "ResourceCategoryRelationship",
                             "ResourceFigure",
                             "ResourceFigureAnnotation",
                             "DrugReference",
                             "DeviceReference",
                             "RetrievalCandidateReview",
                             "UnverifiedClaim",
                             "BadgeDefinition",
                             "UserBadge",
                             "UserGamificationProfile",
                             "PointsHistory",
                             "UserContribution",
                             "BehaviorDomain",
                             "BehaviorIntent",
                             "MessageBehaviorClassification",
                             "TaxonomyProposal",
                             "BehaviorIntelligenceRun",
                             "WorkflowPattern",
                             "SessionWorkflow",
                             "UserBehaviorProfile",
                             "EngagementEvent",
                             "GuidanceWorkflowSession"}) {
        // Every listed key was found above, so an equal count leaves no room for an unlisted one.
        // operator[] gives 0 for an entity without rows, as for UnverifiedClaim, which has
        // MessageId and AspNetUserId columns but no foreign key.
        EXPECT_EQ(MainModel().GetEntity(name).ForeignKeys.size(), expectedCount[name]) << name;
    }
}

// Looks at the relationships from the principal's side, where a one-to-many one appears as a
// collection and the one-to-one profile as a single reference.
TEST(MainContextCatalog, MemberNavigationsBelongToTheirRelationships) {
    const auto& member = MainModel().GetEntity("AspNetUser");
    const std::vector<std::pair<std::string, bool>> navigations{
        {"ResourceAccessLogs", true},
        {"UserBadges", true},
        {"UserGamificationProfile", false},
        {"PointsHistories", true},
    };
    for (const auto& [name, collection] : navigations) {
        const auto* navigation = member.FindNavigation(name);
        ASSERT_NE(navigation, nullptr) << name;
        EXPECT_EQ(navigation->IsCollection, collection) << name;
    }
    // UserContribution and EngagementEvent point to the member without an inverse, so no
    // navigation may lead back to them; the same holds for the figure and annotation checks below.
    for (const auto& navigation : member.Navigations) {
        EXPECT_NE(navigation.TargetEntity, "SharedMessage");
        EXPECT_NE(navigation.TargetEntity, "UserContribution");
        EXPECT_NE(navigation.TargetEntity, "EngagementEvent");
    }
    EXPECT_EQ(MainModel().GetEntity("ResourceFigure").FindNavigation("ResourceFigureAnnotations"),
              nullptr);
    EXPECT_EQ(MainModel().GetEntity("Resource").FindNavigation("ResourceFigures"), nullptr);
}

// The values a new entity holds besides zero, false and null, as the model records them.
TEST(MainContextCatalog, ConstructionDefaults) {
    const auto pending = Text(Names::Values::InitialReviewStatus);
    // Construction values are recorded apart from column defaults. UserGamificationProfile has a
    // column default of 1 for CurrentLevel but no entry here, so the model must record no such
    // value for a new object.
    const std::map<std::string, std::map<std::string, ConstantValue>> expected{
        {"ResourceFigure", {{"ImageUrl", Text("")}}},
        {"ResourceFigureAnnotation",
         {{"CalloutsJson", Text(Names::Values::InitialCalloutsJson)},
          {"ModelVersion", Text(Names::Values::DefaultCalloutModelVersion)}}},
        {"DrugReference", {{"IsActive", true}}},
        {"DeviceReference", {{"IsActive", true}}},
        {"RetrievalCandidateReview", {{"Status", pending}}},
        {"UnverifiedClaim",
         {{"VerificationReason", Text(Names::Values::InitialVerificationReason)},
          {"Status", pending}}},
        {"BehaviorDomain", {{"IsActive", true}}},
        {"BehaviorIntent", {{"IsActive", true}}},
        {"WorkflowPattern", {{"IsActive", true}}},
        {"GuidanceWorkflowSession", {{"IsActive", true}}},
    };
    // Goes over every entity, so one that is missing from the table must have no recorded value,
    // and a listed one must match its map exactly.
    for (const auto& entity : MainModel().EntityTypes) {
        std::map<std::string, ConstantValue> actual;
        for (const auto& value : entity.ConstructionDefaults)
            actual.emplace(value.Property, value.Value);
        const auto found = expected.find(entity.Name);
        EXPECT_EQ(actual, found == expected.end() ? decltype(actual){} : found->second)
            << entity.Name;
    }
}

// Default-constructs the entity classes themselves, without the model, so it covers what calling
// code gets from a new object before anything is set.
TEST(MainContextCatalog, NewEntitiesStartWithEmptyCollections) {
    const Resource resource;
    EXPECT_TRUE(resource.CitationHistories.empty() && resource.ResourceAccessLogs.empty() &&
                resource.ResourceCategoryRelationships.empty() &&
                resource.ResourceVersions.empty());
    // The current version is a single reference, not a collection, and starts unset.
    EXPECT_FALSE(resource.CurrentResourceVersion);
    EXPECT_TRUE(ResourceCategory{}.ResourceCategoryRelationships.empty());
    EXPECT_TRUE(BadgeDefinition{}.UserBadges.empty());
    // Unlike DrugReference and the other entities recorded with IsActive true, a new badge
    // definition starts inactive; a writer has to turn it on.
    EXPECT_FALSE(BadgeDefinition{}.IsActive);
    EXPECT_TRUE(BehaviorDomain{}.MessageBehaviorClassifications.empty());
    EXPECT_TRUE(BehaviorIntent{}.MessageBehaviorClassifications.empty());
    EXPECT_TRUE(WorkflowPattern{}.SessionWorkflows.empty());
    // ImageUrl holds an empty string, not an absent value, although its column is nullable; a
    // check for null alone would miss a new figure without an image.
    EXPECT_EQ(ResourceFigure{}.ImageUrl, std::optional<std::string>(""));
    EXPECT_FALSE(TaxonomyProposal{}.DateResolved.has_value());
    const AspNetUser member;
    EXPECT_TRUE(member.ResourceAccessLogs.empty() && member.UserBadges.empty() &&
                member.PointsHistories.empty());
    EXPECT_FALSE(member.UserGamificationProfile);
}

// The review queues, the contributions and the annotations share their initial texts with the
// column defaults, so a row written from a new entity and one inserted without the value agree.
TEST(MainContextCatalog, ConstructorsAndColumnDefaultsShareTheirTexts) {
    // Returns the optional as it is, so comparing it with a plain value also fails when the column
    // has no default at all.
    const auto defaultOf = [](const char* entity, const char* property) {
        return MainModel().GetEntity(entity).GetProperty(property).DefaultValue;
    };
    // Taken from one constructor and used as the yardstick for the UnverifiedClaim constructor and
    // three Status columns, so changing the text in one place alone fails.
    const ConstantValue reviewStatus = *RetrievalCandidateReview{}.Status;
    EXPECT_EQ(*UnverifiedClaim{}.Status, std::get<std::string>(reviewStatus));
    EXPECT_EQ(defaultOf("RetrievalCandidateReview", "Status"), reviewStatus);
    EXPECT_EQ(defaultOf("UnverifiedClaim", "Status"), reviewStatus);
    EXPECT_EQ(defaultOf("UserContribution", "Status"), reviewStatus);
    EXPECT_EQ(defaultOf("ResourceFigureAnnotation", "ModelVersion"),
              ConstantValue(*ResourceFigureAnnotation{}.ModelVersion));
}

// The product's dialect renders the shapes these tables add: the filtered and descending indexes,
// the decimal scale, the activity-date type and the text defaults.
TEST(MainContextCatalog, SqlServerScriptCarriesTheseShapes) {
    const auto script = ServerModel::Sql::SqlServerSchemaGenerator::GenerateSchema(MainModel());
    // Each entry is searched for as a substring of the whole script, so one shared by several
    // tables, such as the Status column, passes once a single table has it. The four leading
    // spaces and the closing comma belong to the match and tie the test to the script's layout.
    // The filter in the first entry keeps rows without a message out of the index.
    for (const char* line : {
             "CREATE INDEX [IX_EngagementEvents_MessageId] ON [EngagementEvents] ([MessageId]) "
             "WHERE [MessageId] IS NOT NULL;",
             "CREATE INDEX [IX_PointsHistory_DateCreated] ON [PointsHistory] ([DateCreated] DESC);",
             "    [QualityMultiplier] decimal(18, 4) NOT NULL,",
             "    [LastActiveDate] date NULL,",
             "    [Status] nvarchar(50) NOT NULL DEFAULT N'Pending',",
             "    [RunKey] nvarchar(450) NOT NULL,",
             "ALTER TABLE [UserGamificationProfiles] ADD CONSTRAINT "
             "[FK_UserGamificationProfiles_AspNetUsers] FOREIGN KEY ([AspNetUserId]) "
             "REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;",
         }) {
        EXPECT_NE(script.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace Velmora::ServerModel::Models
