/*
 * Holds the built VelmoraContext model against facts written out in tables: set and step order,
 * table names, keys, columns, indexes and relationships, followed by a dump of the whole model
 * against a golden file. The tests read one const model through MainModel. For the entity types in
 * kCoveredEntities the index and relationship tables are complete, so a surplus entry in the model
 * fails just as a missing one does. A deliberate change to the model therefore has to be made in
 * the matching table and in the golden file too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "server-model/GoldenFile.h"
#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContext.h"
#include "server-model/modeling/ModelDumper.h"
#include "server-model/modeling/ModelFacets.h"

namespace Velmora::ServerModel::Models {
namespace {

using Modeling::ConstantValue;
using Modeling::DeleteBehavior;
using Modeling::Model;

// Returns a reference, so the tests read one shared model instead of copying it; being const, it
// cannot be altered by one test for the next.
const Model& MainModel() {
    return VelmoraContext::BuiltModel();
}

// The entity types whose facts these tests hold (content, members, chat, and the two library
// types that citations need); other entity types are checked with their own tables.
const std::set<std::string> kCoveredEntities{"Agreement",
                                             "AgreementTranslation",
                                             "UserAgreement",
                                             "Announcement",
                                             "AnnouncementTranslation",
                                             "AnnouncementRead",
                                             "TrendingTopic",
                                             "TrendingTopicTranslation",
                                             "AspNetUser",
                                             "AspNetUserDeletionRequest",
                                             "BannedUser",
                                             "UserDeviceInfo",
                                             "UserSession",
                                             "UserSessionMessage",
                                             "Thread",
                                             "Message",
                                             "MessageImage",
                                             "MessageStatistic",
                                             "CitationHistory",
                                             "SharedMessage",
                                             "Resource",
                                             "ResourceVersion"};

// The main schema's entity sets and configuration steps in their fixed order.
const std::vector<std::string> kEntitySetOrder{"BehaviorDomains",
                                               "BehaviorIntents",
                                               "MessageBehaviorClassifications",
                                               "UserSessions",
                                               "UserSessionMessages",
                                               "TaxonomyProposals",
                                               "BehaviorIntelligenceRuns",
                                               "WorkflowPatterns",
                                               "SessionWorkflows",
                                               "UserBehaviorProfiles",
                                               "Agreements",
                                               "AgreementTranslations",
                                               "Announcements",
                                               "AnnouncementReads",
                                               "AnnouncementTranslations",
                                               "AspNetUsers",
                                               "AspNetUserDeletionRequests",
                                               "BannedUsers",
                                               "CitationHistories",
                                               "Messages",
                                               "MessageImages",
                                               "MessageStatistics",
                                               "Resources",
                                               "ResourceAccessLogs",
                                               "ResourceCategories",
                                               "ResourceCategoryRelationships",
                                               "ResourceVersions",
                                               "ResourceFigures",
                                               "ResourceFigureAnnotations",
                                               "SharedMessages",
                                               "Threads",
                                               "TrendingTopics",
                                               "TrendingTopicTranslations",
                                               "UserAgreements",
                                               "UserDeviceInfos",
                                               "BadgeDefinitions",
                                               "UserBadges",
                                               "UserGamificationProfiles",
                                               "PointsHistories",
                                               "UserContributions",
                                               "EngagementEvents",
                                               "RetrievalCandidateReviews",
                                               "UnverifiedClaims",
                                               "DeviceReferences",
                                               "DrugReferences",
                                               "GuidanceWorkflowSessions"};

// Holds entity names, where kEntitySetOrder holds set names. The order is that of the
// configuration steps and differs from the set order: SharedMessage follows UserDeviceInfo here,
// while SharedMessages stands before Threads among the sets. UserSession is absent because it has
// no step.
const std::vector<std::string> kConfigurationStepOrder{"Agreement",
                                                       "AgreementTranslation",
                                                       "Announcement",
                                                       "AnnouncementRead",
                                                       "AnnouncementTranslation",
                                                       "AspNetUser",
                                                       "AspNetUserDeletionRequest",
                                                       "BannedUser",
                                                       "CitationHistory",
                                                       "Message",
                                                       "MessageImage",
                                                       "MessageStatistic",
                                                       "Resource",
                                                       "ResourceAccessLog",
                                                       "ResourceCategory",
                                                       "ResourceCategoryRelationship",
                                                       "ResourceVersion",
                                                       "Thread",
                                                       "TrendingTopic",
                                                       "TrendingTopicTranslation",
                                                       "UserAgreement",
                                                       "UserDeviceInfo",
                                                       "SharedMessage",
                                                       "BadgeDefinition",
                                                       "UserBadge",
                                                       "UserGamificationProfile",
                                                       "PointsHistory",
                                                       "UserContribution",
                                                       "ResourceFigureAnnotation",
                                                       "UnverifiedClaim",
                                                       "RetrievalCandidateReview",
                                                       "EngagementEvent"};

// The names of `order` that `present` holds, in the order of `order`.
std::vector<std::string> PresentInOrder(const std::vector<std::string>& order,
                                        const std::set<std::string>& present) {
    // With order {A, B, C} and present {C, A} the result is {A, C}. A name that present holds but
    // order lacks is dropped, so a caller that compares the result with its own list fails for an
    // unlisted name as well as for a wrong order.
    std::vector<std::string> kept;
    std::copy_if(order.begin(), order.end(), std::back_inserter(kept),
                 [&](const std::string& name) { return present.contains(name); });
    return kept;
}

TEST(VelmoraContextModel, EntitySetsStandInTheirFixedOrder) {
    std::vector<std::string> sets;
    // The set name is an optional read without a check, so each entity type in the model needs
    // one.
    for (const auto& entity : MainModel().EntityTypes) sets.push_back(*entity.EntitySetName);
    // Building a set from the names removes duplicates, so a set name that occurs twice comes back
    // once and the two lists differ. Names in kEntitySetOrder that the model lacks are passed
    // over, not reported.
    EXPECT_EQ(sets, PresentInOrder(kEntitySetOrder, {sets.begin(), sets.end()}));
}

TEST(VelmoraContextModel, ConfigurationStepsRunInTheirFixedOrder) {
    // The step comes first in the pair so that sorting goes by step number; the name decides
    // between equal numbers.
    std::vector<std::pair<int, std::string>> steps;
    for (const auto& entity : MainModel().EntityTypes) {
        // Entity types without a step are left out, or they would upset the numbering below.
        if (entity.ConfigurationStep) steps.emplace_back(*entity.ConfigurationStep, entity.Name);
    }
    std::sort(steps.begin(), steps.end());
    std::vector<std::string> configured;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Steps must run from 1 without gaps or repeats: with 1, 2, 2 the third entry has 2 where
        // 3 is expected.
        EXPECT_EQ(steps[i].first, static_cast<int>(i + 1));
        configured.push_back(steps[i].second);
    }
    // The numbering alone would accept two configurations that changed places, so the names are
    // held to the fixed order as well.
    EXPECT_EQ(configured,
              PresentInOrder(kConfigurationStepOrder, {configured.begin(), configured.end()}));
    // Entity types without a configuration step follow the modelling rules alone.
    for (const char* name : {"UserSession", "UserSessionMessage"}) {
        EXPECT_FALSE(MainModel().GetEntity(name).ConfigurationStep.has_value()) << name;
    }
}

// AgreementTranslation shows the rule that the table follows the entity set,
// AgreementTranslations. CitationHistory and UserDeviceInfo are held to name constants instead,
// the same ones that name their tables explicitly.
TEST(VelmoraContextModel, TablesTakeTheSetNameUnlessNamedExplicitly) {
    const auto& model = MainModel();
    EXPECT_EQ(model.GetEntity("AgreementTranslation").TableName, "AgreementTranslations");
    EXPECT_EQ(model.GetEntity("CitationHistory").TableName, Names::Tables::CitationHistory);
    EXPECT_EQ(model.GetEntity("UserDeviceInfo").TableName, Names::Tables::UserDeviceInfo);
    // Each column must bear the name of its property, so a column renamed in configuration fails
    // here. The loop runs over the whole model and not just over kCoveredEntities.
    for (const auto& entity : model.EntityTypes) {
        for (const auto& property : entity.Properties) {
            EXPECT_EQ(property.ColumnName, property.Name) << entity.Name;
        }
    }
    // Compared letter by letter. By the loop above this is the column name as well, so the text
    // here has to stay exactly as the model has it.
    EXPECT_EQ(model.GetEntity("AnnouncementRead").PrimaryKey->Properties,
              std::vector<std::string>{"AnnouncmentReadId"});
}

// What a row states about one primary key. Columns is in key order and must not be empty, because
// the test takes its first element.
struct KeyFact {
    const char* Entity;
    std::vector<std::string> Columns;
    // Checked through the identity of the first key column. False stands for keys without an
    // identity column, such as AspNetUser.Id and the composite key of UserSessionMessage.
    bool GeneratedByDatabase;
    // Tells whether the key constraint has a configured name at all; this test does not compare
    // the text of the name.
    bool NamedConstraint;
};

TEST(VelmoraContextModel, KeysAndTheirValueGeneration) {
    const std::vector<KeyFact> facts{
        {"Agreement", {"AgreementId"}, false, false},
        {"AgreementTranslation", {"AgreementTranslationId"}, true, false},
        {"AnnouncementRead", {"AnnouncmentReadId"}, true, false},
        {"AspNetUser", {"Id"}, false, false},
        {"MessageImage", {"MessageImageId"}, true, true},
        {"UserDeviceInfo", {"UserDeviceInfoId"}, true, true},
        {"UserSession", {"UserSessionId"}, true, false},
        {"UserSessionMessage", {"UserSessionId", "MessageId"}, false, false},
        {"Resource", {"ResourceId"}, false, false},
        {"ResourceVersion", {"ResourceVersionId"}, true, true},
        {"SharedMessage", {"SharedMessageId"}, true, false},
    };
    for (const auto& fact : facts) {
        const auto& entity = MainModel().GetEntity(fact.Entity);
        EXPECT_EQ(entity.PrimaryKey->Properties, fact.Columns) << fact.Entity;
        EXPECT_EQ(entity.PrimaryKey->Name.has_value(), fact.NamedConstraint) << fact.Entity;
        const auto& first = entity.GetProperty(fact.Columns.front());
        EXPECT_EQ(first.Identity.has_value(), fact.GeneratedByDatabase) << fact.Entity;
    }
}

// How a column gets its default. Common and Second stand for two different SQL texts,
// MainCurrentTimeDefault and MainAlternateCurrentTimeDefault, so a row tells which of the two is
// used. Constant goes with the value in ColumnFact::Constant.
enum class Default { None, Common, Second, Constant };

// Filled in by position. The last three members have defaults, so a plain column needs just five
// values, while a row that sets NamedDefault has to write the two members before it, with {} for
// an unused Constant.
struct ColumnFact {
    const char* Entity;
    const char* Property;
    bool Required;
    // Empty, written {}, states that no length is configured, so a length added to such a column
    // fails the test.
    std::optional<int> MaxLength;
    // False demands that no column type is set at all, and this can hold for date columns too:
    // UserDeviceInfo.DateCreated has a current-time default but no fixed type.
    bool FixedDateTimeType;
    Default DefaultKind = Default::None;
    // Must be given when DefaultKind is Constant. Left empty, it would match a property that has
    // no constant default.
    std::optional<ConstantValue> Constant = std::nullopt;
    // Stated apart from the default itself: DateCreated has the Common default in both
    // AgreementTranslation and AnnouncementTranslation, but its constraint is named in the first
    // alone.
    bool NamedDefault = false;

    // Lets GoogleTest print Entity.Property for a failing row instead of the bytes of the struct.
    friend void PrintTo(const ColumnFact& c, std::ostream* os) {
        *os << c.Entity << "." << c.Property;
    }
};

// Lengths, requiredness, the fixed date-time type and defaults of each configured column (and
// of a few unconfigured ones, which must stay plain).
const std::vector<ColumnFact> kColumns{
    {"Agreement", "Title", false, 50, false},
    {"Agreement", "EffectiveDate", true, {}, true},
    {"Agreement", "Content", false, {}, false},
    {"AgreementTranslation", "LanguageCode", true, 10, false},
    {"AgreementTranslation", "Title", true, 200, false},
    {"AgreementTranslation", "Content", true, {}, false},
    {"AgreementTranslation", "DateCreated", true, {}, true, Default::Common, {}, true},
    {"UserAgreement", "UserId", true, 450, false},
    {"UserAgreement", "DateAgreed", true, {}, true},
    {"Announcement", "Date", true, {}, true},
    {"Announcement", "Title", true, 200, false},
    {"Announcement", "Content", true, {}, false},
    {"Announcement", "DateCreated", true, {}, true, Default::Common, {}, true},
    {"Announcement", "LastModified", true, {}, true, Default::Common, {}, true},
    {"AnnouncementTranslation", "LanguageCode", true, 10, false},
    {"AnnouncementTranslation", "DateCreated", true, {}, true, Default::Common, {}, false},
    {"AnnouncementRead", "AspNetUserId", true, 450, false},
    {"AnnouncementRead", "DateCreated", true, {}, true, Default::Common, {}, true},
    {"TrendingTopic", "Topic", true, {}, false},
    {"TrendingTopic", "SampleQuestion", true, {}, false},
    {"TrendingTopic", "IsActive", true, {}, false},
    {"TrendingTopic", "DateCreated", true, {}, true, Default::Common, {}, true},
    {"TrendingTopic", "DateDeactivated", false, {}, true},
    {"TrendingTopicTranslation", "Topic", true, 200, false},
    {"TrendingTopicTranslation", "SampleQuestion", true, 500, false},
    {"TrendingTopicTranslation", "DateCreated", true, {}, true, Default::Common, {}, false},
    {"AspNetUser", "Id", true, {}, false},
    {"AspNetUser", "UserName", false, 256, false},
    {"AspNetUser", "NormalizedUserName", false, 256, false},
    {"AspNetUser", "Email", false, 256, false},
    {"AspNetUser", "NormalizedEmail", false, 256, false},
    {"AspNetUser", "PasswordHash", false, {}, false},
    {"AspNetUser", "ConcurrencyStamp", false, {}, false},
    {"AspNetUser", "LockoutEnd", false, {}, false},
    {"AspNetUser", "LastLoginDate", true, {}, false},
    {"AspNetUser", "DateCreated", true, {}, false},
    {"AspNetUserDeletionRequest", "AspNetUserId", true, 450, false},
    {"AspNetUserDeletionRequest", "DateCreated", true, {}, true, Default::Common, {}, true},
    {"BannedUser", "AspNetUserId", true, 450, false},
    {"BannedUser", "BannedThrough", true, {}, true},
    {"BannedUser", "Reason", false, {}, false},
    {"BannedUser", "BannedBy", false, 450, false},
    {"BannedUser", "DateCreated", true, {}, true, Default::Common, {}, true},
    {"UserDeviceInfo", "AspNetUserId", true, {}, false},
    {"UserDeviceInfo", "Platform", false, 100, false},
    {"UserDeviceInfo", "Model", false, 200, false},
    {"UserDeviceInfo", "Manufacturer", false, 100, false},
    {"UserDeviceInfo", "DeviceType", false, 50, false},
    {"UserDeviceInfo", "Idiom", false, 50, false},
    {"UserDeviceInfo", "OSVersion", false, 50, false},
    {"UserDeviceInfo", "AppName", false, 100, false},
    {"UserDeviceInfo", "AppVersion", false, 50, false},
    {"UserDeviceInfo", "AppBuild", false, 150, false},
    {"UserDeviceInfo", "DateCreated", true, {}, false, Default::Common},
    {"UserDeviceInfo", "LastSeen", true, {}, false, Default::Common},
    {"UserSession", "AspNetUserId", false, {}, false},
    {"Thread", "AspNetUserId", true, {}, false},
    {"Thread", "Title", false, 255, false},
    {"Thread", "IsArchived", true, {}, false, Default::Constant, ConstantValue(false), true},
    {"Thread", "DateCreated", true, {}, true, Default::Common, {}, true},
    {"Thread", "LastUpdated", true, {}, true, Default::Common, {}, true},
    {"Thread", "SummaryText", false, {}, false},
    {"Thread", "SummaryGeneratedAt", false, {}, false},
    {"Message", "AspNetUserId", true, 450, false},
    {"Message", "Text", true, {}, false},
    {"Message", "OpenAIMessageId", false, 100, false},
    {"Message",
     "ModerationStatusTypeId",
     true,
     {},
     false,
     Default::Constant,
     ConstantValue(std::int64_t{0}),
     true},
    {"Message", "ModeratedDate", false, {}, true},
    {"Message", "DateCreated", true, {}, true, Default::Common, {}, true},
    {"Message", "StudyTextV7", false, {}, false},
    {"MessageImage", "ImageUrl", true, 500, false},
    {"MessageImage", "FileName", false, 255, false},
    {"MessageImage", "ContentType", false, 50, false},
    {"MessageImage", "UploadedAt", true, {}, true, Default::Common, {}, true},
    {"MessageStatistic", "Model", false, 50, false},
    {"MessageStatistic", "Language", false, 150, false},
    {"MessageStatistic", "ClientAppVersion", false, 50, false},
    {"MessageStatistic", "ClientAppBuild", false, 50, false},
    {"MessageStatistic", "Platform", false, 20, false},
    {"MessageStatistic", "ChatApiVersion", false, 50, false},
    {"MessageStatistic", "IsUnanswerable", false, {}, false},
    {"CitationHistory", "Phrase", true, {}, false},
    {"CitationHistory", "DateCreated", true, {}, true},
    {"CitationHistory", "ResourceVersionId", false, {}, false},
    {"SharedMessage", "AspNetUserId", true, 450, false},
    {"SharedMessage", "DateCreated", true, {}, true, Default::Second},
    {"SharedMessage", "ExpirationDate", false, {}, true},
    {"SharedMessage", "IsActive", true, {}, false},
    {"Resource", "Title", true, 100, false},
    {"Resource", "FileName", true, {}, false},
    {"Resource", "Description", false, {}, false},
    {"Resource", "CoverImageUrl", true, {}, false},
    {"Resource", "DateCreated", true, {}, true},
    {"Resource", "Priority", true, {}, false, Default::Constant, ConstantValue(std::int64_t{10})},
    {"Resource", "PublishDate", false, {}, true},
    {"Resource", "ExternalUrl", false, 500, false},
    {"Resource",
     "IncludeInResourceLibrary",
     true,
     {},
     false,
     Default::Constant,
     ConstantValue(true)},
    {"ResourceVersion", "FileName", true, 500, false},
    {"ResourceVersion", "DateCreated", true, {}, false, Default::Second},
};

// Each row of kColumns becomes a test of its own, so one wrong column does not hide the others.
class ColumnFactTest : public testing::TestWithParam<ColumnFact> {};

TEST_P(ColumnFactTest, MatchesTheTable) {
    const auto& fact = GetParam();
    const auto& property = MainModel().GetEntity(fact.Entity).GetProperty(fact.Property);
    // The model stores nullability and the table requiredness, hence the negation.
    EXPECT_EQ(!property.IsNullable, fact.Required);
    // Both sides are optionals, so an empty one matches just another empty one.
    EXPECT_EQ(property.MaxLength, fact.MaxLength);
    if (fact.FixedDateTimeType) {
        EXPECT_EQ(property.ColumnType, Names::Sql::MainDateTimeType);
    } else {
        EXPECT_FALSE(property.ColumnType.has_value());
    }
    switch (fact.DefaultKind) {
        case Default::None:
            // Both ways of giving a default must be unused, the constant and the SQL text.
            EXPECT_FALSE(property.DefaultValue || property.DefaultValueSql);
            break;
        case Default::Common:
            // The SQL text is compared exactly, so a column that moves from one current-time
            // expression to the other fails.
            EXPECT_EQ(property.DefaultValueSql, Names::Sql::MainCurrentTimeDefault);
            break;
        case Default::Second:
            EXPECT_EQ(property.DefaultValueSql, Names::Sql::MainAlternateCurrentTimeDefault);
            break;
        case Default::Constant:
            EXPECT_EQ(property.DefaultValue, fact.Constant);
            break;
    }
    // Stands after the switch so that it holds for rows without a default too: these must have no
    // constraint name.
    EXPECT_EQ(property.DefaultConstraintName.has_value(), fact.NamedDefault);
}

INSTANTIATE_TEST_SUITE_P(VelmoraContextModel, ColumnFactTest, testing::ValuesIn(kColumns),
                         [](const testing::TestParamInfo<ColumnFact>& info) {
                             // Gives names such as Agreement_Title. GoogleTest wants them unique
                             // and made of letters, digits and underscores, so a column may have
                             // just one row in kColumns.
                             return std::string(info.param.Entity) + "_" + info.param.Property;
                         });

TEST(VelmoraContextModel, EveryIndexAsStated) {
    namespace I = Names::Indexes;
    struct IndexFact {
        std::string Entity;
        // The lookup key within the entity. The columns would not do, since I::ThreadsUser and
        // I::ThreadsOwner both cover (AspNetUserId).
        std::string_view Name;
        std::string Columns;  // as the dump writes them
        // Checked apart from Filtered: I::UserName has both, I::ResourceVersionsNumber is unique
        // without a filter, and I::UserEmail has neither.
        bool Unique;
        bool Filtered;
    };
    const std::vector<IndexFact> expected{
        {"AgreementTranslation", I::AgreementTranslationLanguage, "(AgreementId, LanguageCode)",
         true, false},
        {"AnnouncementTranslation", I::AnnouncementTranslationLanguage,
         "(AnnouncementId, LanguageCode)", true, false},
        {"AspNetUser", I::UserEmail, "(NormalizedEmail)", false, false},
        {"AspNetUser", I::UserName, "(NormalizedUserName)", true, true},
        {"MessageImage", I::MessageImagesMessage, "(MessageId)", false, false},
        {"MessageStatistic", I::MessageStatisticsMessage, "(MessageId)", false, false},
        {"MessageStatistic", I::MessageStatisticsClientAppBuild, "(ClientAppBuild)", false, false},
        {"Message", I::MessagesThreadNewestFirst, "(ThreadId, DateCreated desc)", false, false},
        {"ResourceVersion", I::ResourceVersionsResource, "(ResourceId)", false, false},
        {"ResourceVersion", I::ResourceVersionsNumber, "(ResourceId, VersionNumber)", true, false},
        {"SharedMessage", I::SharedMessagesShareToken, "(ShareToken)", true, false},
        {"SharedMessage", I::SharedMessagesMessage, "(MessageId)", false, false},
        {"Thread", I::ThreadsUser, "(AspNetUserId)", false, false},
        {"Thread", I::ThreadsOwner, "(AspNetUserId)", false, false},
        {"TrendingTopicTranslation", I::TrendingTopicTranslationLanguage,
         "(TrendingTopicId, LanguageCode)", true, false},
        {"UserDeviceInfo", I::UserDeviceInfoUser, "(AspNetUserId)", false, false},
    };
    // Entity and index name are joined, so equal index names on different entities stay apart. A
    // set sorts both sides alike, so the order in which the model lists its indexes does not
    // matter here.
    std::set<std::string> actualIndexes;
    for (const auto& entity : MainModel().EntityTypes) {
        // Without this, indexes of entity types that the table above does not describe would count
        // as surplus.
        if (!kCoveredEntities.contains(entity.Name)) continue;
        // The name is read without a check, so the covered entity types must name their indexes.
        for (const auto& index : entity.Indexes)
            actualIndexes.insert(entity.Name + " " + *index.Name);
    }
    std::set<std::string> expectedIndexes;
    for (const auto& fact : expected) {
        expectedIndexes.insert(fact.Entity + " " + std::string(fact.Name));
        const auto* index = MainModel().GetEntity(fact.Entity).FindIndex(fact.Name);
        ASSERT_NE(index, nullptr) << fact.Name;
        // The column list has to be the first facet that OfIndex returns. It carries order and
        // direction, so (ThreadId, DateCreated desc) no longer matches if the columns change
        // places or desc is lost.
        EXPECT_EQ(Modeling::ModelFacets::OfIndex(*index).front().Value, fact.Columns) << fact.Name;
        EXPECT_EQ(index->IsUnique, fact.Unique) << fact.Name;
        EXPECT_EQ(index->Filter.has_value(), fact.Filtered) << fact.Name;
    }
    // The loop shows that the stated indexes exist; this comparison also catches an index in the
    // model that has no row.
    EXPECT_EQ(actualIndexes, expectedIndexes);
    // The loop checks just whether a filter is present. Its text is pinned here for the one index
    // in the table that has one.
    EXPECT_EQ(MainModel().GetEntity("AspNetUser").FindIndex(I::UserName)->Filter,
              Names::Sql::UserNameIndexFilter);
}

TEST(VelmoraContextModel, EveryRelationshipAsStated) {
    // A row is found by its dependent entity and a single column, so a relationship over several
    // columns would not fit this table as it stands.
    struct RelationshipFact {
        std::string Dependent;
        std::string Column;
        std::string Principal;
        // Empty states that the principal has no collection for this relationship, as in both rows
        // of SharedMessage.
        std::optional<std::string> Inverse;
        bool Required;
        // Stated per row because it does not follow from Required: AnnouncementRead and
        // AnnouncementTranslation both have a required AnnouncementId, yet the first uses NoAction
        // and the second Cascade.
        DeleteBehavior OnDelete;
        // False for UserSessionMessage alone, which has no configuration step and so shows what
        // the conventions give: required, Cascade and no constraint name.
        bool Named;
    };
    const auto NoAction = DeleteBehavior::NoAction;
    const auto Cascade = DeleteBehavior::Cascade;
    const std::vector<RelationshipFact> expected{
        {"AgreementTranslation", "AgreementId", "Agreement", "AgreementTranslations", true, Cascade,
         true},
        {"AnnouncementTranslation", "AnnouncementId", "Announcement", "AnnouncementTranslations",
         true, Cascade, true},
        {"AnnouncementRead", "AnnouncementId", "Announcement", "AnnouncementReads", true, NoAction,
         true},
        {"AnnouncementRead", "AspNetUserId", "AspNetUser", "AnnouncementReads", true, NoAction,
         true},
        {"AspNetUserDeletionRequest", "AspNetUserId", "AspNetUser", "AspNetUserDeletionRequests",
         true, Cascade, true},
        {"BannedUser", "AspNetUserId", "AspNetUser", "BannedUsers", true, NoAction, true},
        {"CitationHistory", "MessageId", "Message", "CitationHistories", true, NoAction, true},
        {"CitationHistory", "ResourceId", "Resource", "CitationHistories", true, NoAction, true},
        {"CitationHistory", "ResourceVersionId", "ResourceVersion", "CitationHistories", false,
         NoAction, true},
        {"Message", "AspNetUserId", "AspNetUser", "Messages", true, NoAction, true},
        {"Message", "ThreadId", "Thread", "Messages", true, Cascade, true},
        {"MessageImage", "MessageId", "Message", "MessageImages", true, Cascade, true},
        {"MessageStatistic", "MessageId", "Message", "MessageStatistics", true, Cascade, true},
        {"Resource", "CurrentResourceVersionId", "ResourceVersion", "Resources", false, NoAction,
         true},
        {"ResourceVersion", "ResourceId", "Resource", "ResourceVersions", true, Cascade, true},
        {"SharedMessage", "MessageId", "Message", std::nullopt, true, NoAction, true},
        {"SharedMessage", "AspNetUserId", "AspNetUser", std::nullopt, true, NoAction, true},
        {"Thread", "AspNetUserId", "AspNetUser", "Threads", true, NoAction, true},
        {"TrendingTopicTranslation", "TrendingTopicId", "TrendingTopic",
         "TrendingTopicTranslations", true, Cascade, true},
        {"UserAgreement", "AgreementId", "Agreement", "UserAgreements", true, NoAction, true},
        {"UserAgreement", "UserId", "AspNetUser", "UserAgreements", true, NoAction, true},
        {"UserDeviceInfo", "AspNetUserId", "AspNetUser", "UserDeviceInfos", true, NoAction, true},
        {"UserSessionMessage", "UserSessionId", "UserSession", "UserSessionMessages", true, Cascade,
         false},
    };
    // Counts the foreign keys of the covered entity types. The rows below name different columns
    // and each is looked up, so an equal count leaves no relationship in the model unstated.
    std::size_t actualCount = 0;
    for (const auto& entity : MainModel().EntityTypes) {
        if (kCoveredEntities.contains(entity.Name)) actualCount += entity.ForeignKeys.size();
    }
    // A wrong count does not end the test, so the loop can still name the relationship that is
    // missing or differs.
    EXPECT_EQ(actualCount, expected.size());
    for (const auto& fact : expected) {
        const auto where = fact.Dependent + "." + fact.Column;
        const auto* fk = MainModel().GetEntity(fact.Dependent).FindForeignKey({fact.Column});
        // Ends the test at the first missing relationship, because the checks below read through
        // the pointer.
        ASSERT_NE(fk, nullptr) << where;
        EXPECT_EQ(fk->PrincipalEntity, fact.Principal) << where;
        EXPECT_EQ(fk->PrincipalNavigation, fact.Inverse) << where;
        EXPECT_EQ(fk->IsRequired, fact.Required) << where;
        EXPECT_EQ(fk->OnDelete, fact.OnDelete) << where;
        EXPECT_EQ(fk->Name.has_value(), fact.Named) << where;
    }
    // The member side of an acceptance is named User, not AspNetUser.
    EXPECT_EQ(
        MainModel().GetEntity("UserAgreement").FindForeignKey({"UserId"})->DependentNavigation,
        "User");
}

TEST(VelmoraContextModel, NewEntitiesStartWithEmptyCollectionsAndNullTexts) {
    const Announcement announcement;
    EXPECT_TRUE(announcement.AnnouncementReads.empty());
    EXPECT_TRUE(announcement.AnnouncementTranslations.empty());
    const Message message;
    EXPECT_TRUE(message.CitationHistories.empty() && message.MessageImages.empty() &&
                message.MessageStatistics.empty());
    // Text is a required column in kColumns, yet a new object holds null: the rule belongs to the
    // column and gives the member no value.
    EXPECT_FALSE(message.Text.has_value());
    // Constructors set nothing besides the collections.
    for (const auto& entity : MainModel().EntityTypes) {
        if (!kCoveredEntities.contains(entity.Name)) continue;
        // An entry here would mean that constructing the entity leaves a value other than the
        // plain default, such as a flag set to true or an empty but non-null text.
        EXPECT_TRUE(entity.ConstructionDefaults.empty()) << entity.Name;
    }
}

TEST(VelmoraContext, BindsItsSetsToTheModel) {
    // The options are filled in by hand. The test reads back the provider, the metadata of one set
    // and the model, and runs no query.
    Modeling::DbContextOptions<VelmoraContext> options;
    options.Provider = "SqlServer";
    options.ConnectionString = "Server=example;Database=velmora";
    const VelmoraContext context(options);
    EXPECT_EQ(context.Options().Provider, "SqlServer");
    EXPECT_EQ(context.CitationHistories.Name(), "CitationHistories");
    // Goes from the set to its entity type, so the table name found here must be the one that the
    // model test on table names expects.
    EXPECT_EQ(context.CitationHistories.Metadata().TableName, Names::Tables::CitationHistory);
    // Compares addresses: the context must hand out the shared built model itself, not an equal
    // copy.
    EXPECT_EQ(&context.GetModel(), &VelmoraContext::BuiltModel());
}

TEST(VelmoraContextModel, DumpMatchesTheReviewedText) {
    // The dump takes in the whole model, so a change to an entity type outside kCoveredEntities
    // can show up here even when the tables above say nothing about it.
    const auto problem = Tests::CompareWithGolden("VelmoraContext.model.txt",
                                                  Modeling::ModelDumper::Dump(MainModel()));
    EXPECT_TRUE(problem.empty()) << problem;
}

}  // namespace
}  // namespace Velmora::ServerModel::Models
