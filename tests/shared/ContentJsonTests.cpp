// Wire form of the content, gamification, community, contest and event-page transfer objects,
// and the built-in event content.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "runtime/json/JsonSerializer.h"
#include "shared/models/agreement/AgreementDTO.h"
#include "shared/models/announcements/AnnouncementDTO.h"
#include "shared/models/cache/PdfCacheMetadata.h"
#include "shared/models/community/ErrorReportRequest.h"
#include "shared/models/community/GeneralFeedbackRequest.h"
#include "shared/models/community/ResourceSuggestionRequest.h"
#include "shared/models/community/StakeholderFeedbackRequest.h"
#include "shared/models/community/UseCaseRequest.h"
#include "shared/models/contest/ContestEnterRequest.h"
#include "shared/models/contest/ContestEntryResultDTO.h"
#include "shared/models/contest/ContestStatusDTO.h"
#include "shared/models/drugs/DrugSummary.h"
#include "shared/models/gamification/BadgeDefinitionDTO.h"
#include "shared/models/gamification/BadgeProgressDTO.h"
#include "shared/models/gamification/UserGamificationProfileDTO.h"
#include "shared/models/inappevents/InAppEventContentDefaults.h"
#include "shared/models/inappevents/VisibleInAppEvent.h"
#include "shared/models/inappevents/WayToUseCard.h"
#include "shared/models/resources/ExternalUrlResponse.h"
#include "shared/models/resources/ResourceDTO.h"
#include "shared/models/topic/TrendingTopicDTO.h"

namespace {

using namespace Velmora::Shared::Models;
using Velmora::Runtime::DateTime;
using Velmora::Runtime::DateTimeKind;
using Velmora::Runtime::JsonOptions;
using Velmora::Runtime::JsonSerializer;

// Compares as a whole text, so one expected string pins the member names, their order and their
// defaults together. With the web options names come out in camelCase, empty optionals are written
// as null rather than left out, and there is no whitespace between members.
template <class T>
std::string Web(const T& value) {
    return JsonSerializer::Serialize(value, JsonOptions::Web());
}

// The result type cannot be deduced from the text, so each caller names it, and it may be a vector
// when the JSON is a top-level array. The tests below rely on three habits of the web options:
// names match in any letter case, absent members are left alone, and a quoted number is accepted
// for a numeric member.
template <class T>
T ReadWeb(std::string_view json) {
    return JsonSerializer::Deserialize<T>(json, JsonOptions::Web());
}

// One row of a table-driven test. The row holds a function instead of finished text so that
// serialization runs inside the loop, where the trace already carries the row's name.
struct WriteCase {
    const char* name;
    std::function<std::string()> write;
    std::string expected;
};

// Renaming, reordering, adding or removing a serialized member breaks a row here, which is the
// point: these texts are the contract with the other side. Apart from the topic and the
// announcement, the rows serialize default-constructed objects and so fix the defaults too, such
// as the non-null source of DrugSummary among its many nulls.
TEST(ContentJsonTest, RecordsAreWrittenWithTheirNamesOrderAndNulls) {
    const WriteCase cases[] = {
        {"TrendingTopicDTO",
         [] {
             return Web(Topic::TrendingTopicDTO{3, "Dose?"});
         },
         R"({"trendingTopicId":3,"question":"Dose?"})"},
        {"new ResourceDTO", [] { return Web(Resources::ResourceDTO()); },
         R"({"resourceId":0,"title":"","description":null,"coverImageUrl":"","category":"",)"
         R"("order":0,"isNew":false,"currentResourceVersionId":null,"versionNumber":0,)"
         R"("versionDate":null,"externalUrl":null})"},
        {"ExternalUrlResponse", [] { return Web(Resources::ExternalUrlResponse()); },
         R"({"externalUrl":null})"},
        {"new DrugSummary", [] { return Web(Drugs::DrugSummary()); },
         R"({"matched":false,"genericName":null,"displayName":null,"brandNames":null,)"
         R"("deaSchedule":null,"pharmClass":null,"productType":null,"routes":null,)"
         R"("boxedWarning":null,"indications":null,"contraindications":null,"warnings":null,)"
         R"("drugInteractions":null,"pregnancy":null,"dosageAndAdministration":null,)"
         R"("adverseReactions":null,"effectiveTime":null,"source":"FDA drug label","error":null})"},
        {"AnnouncementDTO",
         [] {
             // The UTC kind is what puts the Z at the end of the date; the unset dates in the rows
             // below have none and read 0001-01-01T00:00:00. The zero seventh argument leaves no
             // fraction after the seconds, and the angle brackets of the content must come through
             // unescaped.
             return Web(Announcements::AnnouncementDTO{
                 1, DateTime(2026, 1, 2, 3, 4, 5, 0, DateTimeKind::Utc), "T", "<p>C</p>"});
         },
         R"({"announcementId":1,"date":"2026-01-02T03:04:05Z","title":"T","content":"<p>C</p>"})"},
        {"new AgreementDTO", [] { return Web(Agreement::AgreementDTO()); },
         R"({"agreementId":0,"title":null,"effectiveDate":"0001-01-01T00:00:00","htmlContent":"",)"
         R"("dateAgreed":null})"},
        {"new PdfCacheMetadata", [] { return Web(Cache::PdfCacheMetadata()); },
         R"({"resourceVersionId":0,"resourceId":0,"versionNumber":0,"filePath":"","fileSize":0,)"
         R"("lastAccessed":"0001-01-01T00:00:00","dateCached":"0001-01-01T00:00:00",)"
         R"("isEncrypted":false,"title":null})"},
    };
    for (const WriteCase& c : cases) {
        // Names the row in a failure message, since the assertion line is the same for the whole
        // table. EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.expected);
    }
}

// Covers the difference between a member that is absent, which keeps its constructed default, and
// one that is present as null, which empties the optional.
TEST(ContentJsonTest, AnswersKeepTheirDefaultsForAbsentMembers) {
    // The input mixes ResourceId, TITLE and camelCase names, so it is read correctly only if
    // matching ignores case. The cover image and the description are left out to show both kinds
    // of default: an empty string and an empty optional.
    const auto resource = ReadWeb<Resources::ResourceDTO>(
        R"({"ResourceId":4,"TITLE":"Guide","versionDate":"2025-06-01T00:00:00","order":2})");
    EXPECT_EQ(resource.ResourceId, 4);
    EXPECT_EQ(resource.Title, "Guide");
    EXPECT_EQ(resource.CoverImageUrl, "");
    EXPECT_FALSE(resource.Description.has_value());
    // Must stop the test here, because the next check dereferences the optional.
    ASSERT_TRUE(resource.VersionDate.has_value());
    EXPECT_EQ(resource.VersionDate->Month(), 6);

    const auto drug = ReadWeb<Drugs::DrugSummary>(R"({"matched":true,"brandNames":["A","B"]})");
    EXPECT_TRUE(drug.Matched);
    // The JSON has no source member, so the default text has to survive reading.
    EXPECT_EQ(drug.Source, Drugs::DrugSummary::DefaultSource);
    EXPECT_EQ(drug.BrandNames, (std::vector<std::string>{"A", "B"}));
    // An explicit null wins over the default: here the source becomes empty, while the object
    // above, which did not mention it, kept DefaultSource.
    EXPECT_EQ(ReadWeb<Drugs::DrugSummary>(R"({"source":null})").Source, std::nullopt);

    const auto agreement = ReadWeb<Agreement::AgreementDTO>(
        R"({"agreementId":2,"effectiveDate":"2026-01-01T00:00:00Z","dateAgreed":null})");
    EXPECT_EQ(agreement.AgreementId, 2);
    EXPECT_EQ(agreement.EffectiveDate.Year(), 2026);
    EXPECT_FALSE(agreement.DateAgreed.has_value());
}

// Both factories put the requested name into GenericName and leave Matched false, so a caller can
// tell "no such drug" from "lookup unavailable" only by looking at Error.
TEST(ContentJsonTest, DrugSummaryFactoriesDifferOnlyInTheError) {
    const auto notFound = Drugs::DrugSummary::NotFound("warfarin");
    // Not const, because its error is cleared further down for the comparison.
    auto unavailable = Drugs::DrugSummary::Unavailable("warfarin");
    EXPECT_FALSE(notFound.Matched);
    EXPECT_EQ(notFound.GenericName, "warfarin");
    EXPECT_FALSE(notFound.Error.has_value());
    EXPECT_EQ(notFound.Source, Drugs::DrugSummary::DefaultSource);
    EXPECT_EQ(unavailable.Error, Drugs::DrugSummary::UnavailableMessage);
    // With the one expected difference removed, the two objects must serialize to the same text.
    // This covers each serialized member without listing them, so a later member that the
    // factories set differently would fail here.
    unavailable.Error.reset();
    EXPECT_EQ(Web(unavailable), Web(notFound));
}

// BadgeProgressDTO repeats the definition's members up to isHidden but has no sortOrder; its own
// progress members follow instead. In the profile only percentileTier starts as null, so "no
// percentile" stays distinct from a zero, while the counters start at 0.
TEST(GamificationJsonTest, RecordsAreWrittenWithTheirNamesOrderAndNulls) {
    const WriteCase cases[] = {
        {"new BadgeEarnedResult", [] { return Web(Gamification::BadgeEarnedResult()); },
         R"({"badgeKey":"","name":"","description":"","tier":"","iconName":"","pointsAwarded":0,)"
         R"("leveledUp":false,"newLevel":null,"newLevelTitle":null})"},
        {"new BadgeDefinitionDTO", [] { return Web(Gamification::BadgeDefinitionDTO()); },
         R"({"badgeDefinitionId":0,"badgeKey":"","name":"","description":"","category":"",)"
         R"("tier":"","tierOrder":0,"iconName":"","threshold":0,"pointsAwarded":0,)"
         R"("isHidden":false,"sortOrder":0})"},
        {"new BadgeProgressDTO", [] { return Web(Gamification::BadgeProgressDTO()); },
         R"({"badgeDefinitionId":0,"badgeKey":"","name":"","description":"","category":"",)"
         R"("tier":"","tierOrder":0,"iconName":"","threshold":0,"pointsAwarded":0,)"
         R"("isHidden":false,"currentProgress":0,"isEarned":false,"dateEarned":null})"},
        {"new UserGamificationProfileDTO",
         [] { return Web(Gamification::UserGamificationProfileDTO()); },
         R"({"totalPoints":0,"currentLevel":0,"levelTitle":"","pointsToNextLevel":0,)"
         R"("currentLevelMinPoints":0,"questionsThisWeek":0,"questionsThisMonth":0,)"
         R"("totalBadgesEarned":0,"bronzeBadges":0,"silverBadges":0,"goldBadges":0,)"
         R"("platinumBadges":0,"percentileTier":null})"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.expected);
    }
}

TEST(GamificationJsonTest, AnswersAreReadInAnyLetterCase) {
    const auto badge =
        ReadWeb<Gamification::BadgeEarnedResult>(R"({"BADGEKEY":"k","leveledUp":false})");
    // The value arrived under BADGEKEY, so a case-sensitive reader would leave this empty.
    EXPECT_EQ(badge.BadgeKey, "k");
    EXPECT_FALSE(badge.NewLevel.has_value());
    EXPECT_FALSE(badge.NewLevelTitle.has_value());

    const auto progress = ReadWeb<std::vector<Gamification::BadgeProgressDTO>>(
        R"([{"badgeKey":"a","isEarned":true,"dateEarned":"2026-05-06T07:08:09Z","TierOrder":2}])");
    // Guards the indexing below; an empty vector would make progress[0] undefined behaviour.
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_TRUE(progress[0].IsEarned);
    EXPECT_EQ(progress[0].TierOrder, 2);
    ASSERT_TRUE(progress[0].DateEarned.has_value());
    // The text says 07:08:09Z and the hour must stay 7. A reader that converted to local time
    // would pass on a machine set to UTC and fail elsewhere.
    EXPECT_EQ(progress[0].DateEarned->Hour(), 7);

    const auto profile = ReadWeb<Gamification::UserGamificationProfileDTO>(
        R"({"totalPoints":"160","percentileTier":10})");
    // The points were sent as the string "160" and the percentile as the bare number 10; both
    // forms must end up as numbers.
    EXPECT_EQ(profile.TotalPoints, 160);
    EXPECT_EQ(profile.PercentileTier, 10);
}

// Three defaults are easy to break here. The stakeholder topic starts as "General" rather than
// empty, lists are written as [] and not null, and the contest status is the number 0 in the entry
// result but null in the status object, where it is optional.
TEST(CommunityJsonTest, RecordsAreWrittenWithTheirNamesOrderAndNulls) {
    const WriteCase cases[] = {
        {"ErrorReportRequest", [] { return Web(Community::ErrorReportRequest()); },
         R"({"messageId":null,"errorCategory":null,"body":"","suggestedCorrection":null})"},
        {"GeneralFeedbackRequest", [] { return Web(Community::GeneralFeedbackRequest()); },
         R"({"title":null,"body":""})"},
        {"ResourceSuggestionRequest", [] { return Web(Community::ResourceSuggestionRequest()); },
         R"({"title":"","topic":"","resourceUrl":null,"body":""})"},
        {"StakeholderFeedbackRequest", [] { return Web(Community::StakeholderFeedbackRequest()); },
         R"({"topic":"General","body":"","messageId":null})"},
        {"UseCaseRequest", [] { return Web(Community::UseCaseRequest()); },
         R"({"title":"","body":""})"},
        {"ContestEnterRequest", [] { return Web(Contest::ContestEnterRequest{"desktop"}); },
         R"({"appType":"desktop"})"},
        {"new ContestEntryResultDTO", [] { return Web(Contest::ContestEntryResultDTO()); },
         R"({"contestKey":"","status":0,"isEligible":false,"alreadyEntered":false,"newBadges":[]})"},
        {"new ContestStatusDTO", [] { return Web(Contest::ContestStatusDTO()); },
         R"({"hasEntered":false,"status":null,"isEligible":false,"isOpen":false})"},
        {"VisibleInAppEvent", [] { return Web(InAppEvents::VisibleInAppEvent()); },
         R"({"key":"","routeSlug":"","navLabelResxKey":"","menuHideUtc":"0001-01-01T00:00:00","state":0})"},
        {"new InAppEventContentDTO", [] { return Web(InAppEvents::InAppEventContentDTO()); },
         R"({"headline":"","intro":"","waysToUse":[],"openChatCtaLabel":"",)"
         R"("thankYouHeadline":"","thankYouBody":""})"},
        {"new WayToUseCard", [] { return Web(InAppEvents::WayToUseCard()); },
         R"({"icon":"","title":"","body":"","sampleQuestions":[]})"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.expected);
    }
}

TEST(CommunityJsonTest, ContestAndEventAnswersAreRead) {
    const auto entry = ReadWeb<Contest::ContestEntryResultDTO>(
        R"({"ContestKey":"k","Status":2,"isEligible":true,"newBadges":[{"badgeKey":"b"}]})");
    // Enumerations travel as numbers, so 2 has to mean AlreadyEntered and, below, 1 has to mean
    // Entered. Reordering or inserting enumerators would change the meaning of existing answers.
    EXPECT_EQ(entry.Status, Contest::ContestEntryStatus::AlreadyEntered);
    EXPECT_TRUE(entry.IsEligible);
    ASSERT_EQ(entry.NewBadges.size(), 1u);

    const auto status = ReadWeb<Contest::ContestStatusDTO>(R"({"hasEntered":true,"status":1})");
    EXPECT_EQ(status.Status, Contest::ContestEntryStatus::Entered);

    const auto events = ReadWeb<std::vector<InAppEvents::VisibleInAppEvent>>(
        R"([{"KEY":"zentra2026","routeSlug":"z","menuHideUtc":"2026-12-31T23:00:00Z"}])");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Key, "zentra2026");
    EXPECT_EQ(events[0].MenuHideUtc.Year(), 2026);

    // The nested card gives only a title and one question, which checks that defaults also hold
    // for objects inside a list: its icon must be empty, not an error.
    const auto content = ReadWeb<InAppEvents::InAppEventContentDTO>(
        R"({"headline":"H","waysToUse":[{"title":"T","sampleQuestions":["q1"]}]})");
    ASSERT_EQ(content.WaysToUse.size(), 1u);
    EXPECT_EQ(content.WaysToUse[0].SampleQuestions, std::vector<std::string>{"q1"});
    EXPECT_EQ(content.WaysToUse[0].Icon, "");
}

TEST(CommunityJsonTest, BuiltInEventContentIsFoundByKeyIgnoringCase) {
    using InAppEvents::InAppEventContentDefaults;
    // The same key in lower, upper and mixed case; each spelling must find the content.
    for (std::string_view key : {"zentra2026", "ZENTRA2026", "Zentra2026"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(InAppEventContentDefaults::ForEvent(key).has_value());
    }
    // Near misses that must find nothing: another year, an empty key, a leading space, which shows
    // the key is not trimmed, and no key at all. The optional keeps the last case apart from the
    // empty text.
    for (std::optional<std::string_view> key :
         {std::optional<std::string_view>("zentra2025"), std::optional<std::string_view>(""),
          std::optional<std::string_view>(" zentra2026"), std::optional<std::string_view>()}) {
        EXPECT_FALSE(InAppEventContentDefaults::ForEvent(key).has_value());
    }

    auto content = InAppEventContentDefaults::ForEvent(InAppEventContentDefaults::EventKey);
    ASSERT_TRUE(content.has_value());
    ASSERT_EQ(content->WaysToUse.size(), 4u);
    // A set drops repeated texts, so four cards with three questions each give 12 entries only
    // when no question occurs twice, within a card or across cards.
    std::set<std::string> questions;
    for (const auto& card : content->WaysToUse) {
        EXPECT_FALSE(card.Icon.empty());
        EXPECT_FALSE(card.Title.empty());
        EXPECT_FALSE(card.Body.empty());
        ASSERT_EQ(card.SampleQuestions.size(), 3u);
        questions.insert(card.SampleQuestions.begin(), card.SampleQuestions.end());
    }
    EXPECT_EQ(questions.size(), 12u);
    // Pointers let the loop visit the strings in place instead of copying them into the list.
    for (const std::string* text : {&content->Headline, &content->Intro, &content->OpenChatCtaLabel,
                                    &content->ThankYouHeadline, &content->ThankYouBody}) {
        EXPECT_FALSE(text->empty());
    }

    // Every call builds a new object, so callers may change theirs.
    content->WaysToUse.clear();
    EXPECT_EQ(Web(*InAppEventContentDefaults::ForEvent("zentra2026")),
              Web(*InAppEventContentDefaults::ForEvent("ZENTRA2026")));
    // The comparison above could not notice shared storage, because both sides would then be
    // equally empty. This count could: it would be 0 instead of 4 after the clear.
    EXPECT_EQ(InAppEventContentDefaults::ForEvent("zentra2026")->WaysToUse.size(), 4u);
}

}  // namespace
