/*
 * Serves the gamification profile, badge list, progress page visit and contribution routes from
 * one in-memory ledger that the handlers share. A contribution handler checks the body first, then
 * takes an id, then tries to award a badge, so a refused body changes no state. Profiles are not
 * stored: points, tier counts and level are worked out from the earned badges on each request. The
 * static object at the end registers the area, and the ledger is created when the routes are
 * added.
 */
#include <httplib.h>

#include <map>
#include <mutex>
#include <set>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "devserver/SampleData.h"
#include "shared/models/community/ErrorReportRequest.h"
#include "shared/models/community/GeneralFeedbackRequest.h"
#include "shared/models/community/ResourceSuggestionRequest.h"
#include "shared/models/community/StakeholderFeedbackRequest.h"
#include "shared/models/community/UseCaseRequest.h"
#include "shared/models/gamification/BadgeProgressDTO.h"
#include "shared/models/gamification/GamificationConstants.h"
#include "shared/models/gamification/UserGamificationProfileDTO.h"

// Badges, the member's level and the community contributions. The badge list comes from
// gamification/badges.json; which badges a member has earned lives for one server run: the first
// contribution earns "community-contributor", the first visit of the progress page
// "progress-explorer".
namespace Velmora::DevServer {

namespace {

using Shared::Models::Gamification::BadgeEarnedResult;
using Shared::Models::Gamification::BadgeProgressDTO;
using Shared::Models::Gamification::GamificationConstants;
using Shared::Models::Gamification::UserGamificationProfileDTO;
using Shared::Services::ApiRoutes;

// Both keys must match a BadgeKey in the badge file. Award treats a key it cannot find there as
// nothing to award, with no error.
constexpr std::string_view kContributorBadge = "community-contributor";
constexpr std::string_view kVisitBadge = "progress-explorer";

// The answer of a contribution route. NewBadges stays empty when the contribution earned nothing
// new.
struct ContributionAnswer {
    int ContributionId = 0;
    std::vector<BadgeEarnedResult> NewBadges;
};
// Boost.Describe sees just the members listed here, so a field added to the struct must be added
// to this list too.
BOOST_DESCRIBE_STRUCT(ContributionAnswer, (), (ContributionId, NewBadges))

// The earned badges and contributions of one server run, per member.
class BadgeLedger {
public:
    explicit BadgeLedger(const SampleData& data) {
        // Without the file the badge list stays empty: Award then returns nothing and profiles
        // show zero points, while contributions are still numbered.
        if (const auto text = data.ReadText("gamification/badges.json")) {
            badges_ = Runtime::JsonSerializer::Deserialize<std::vector<BadgeProgressDTO>>(
                *text, Runtime::JsonOptions::Web());
        }
    }

    // The badge, when this is the member's first time to earn it.
    std::optional<BadgeEarnedResult> Award(const std::string& member, std::string_view key) {
        std::lock_guard lock(mutex_);
        const auto* badge = Find(key);
        // The key is looked up before the insert, so an unknown key leaves no trace in earned_.
        // The insert both tests and records: its second value is false for a badge the member
        // already holds, and two simultaneous requests cannot both win.
        if (!badge || !earned_[member].insert(std::string(key)).second) return std::nullopt;
        BadgeEarnedResult result;
        result.BadgeKey = badge->BadgeKey;
        result.Name = badge->Name;
        result.Description = badge->Description;
        result.Tier = badge->Tier;
        result.IconName = badge->IconName;
        result.PointsAwarded = badge->PointsAwarded;
        return result;
    }

    // Ids start at 1 and run on across members and across the kinds of contribution.
    int NextContributionId() {
        std::lock_guard lock(mutex_);
        return ++contributions_;
    }

    std::vector<BadgeProgressDTO> Badges(const std::string& member) {
        std::lock_guard lock(mutex_);
        // Works on a copy, because the earned flags differ per member while badges_ is shared by
        // them.
        auto badges = badges_;
        // The [] operator adds an empty set for a member not seen before, so even this read
        // changes the map and needs the lock.
        const auto& earned = earned_[member];
        for (auto& badge : badges) {
            badge.IsEarned = earned.contains(badge.BadgeKey);
            // Progress is all or nothing: a badge with threshold 5 shows 5 once earned and 0 until
            // then.
            badge.CurrentProgress = badge.IsEarned ? badge.Threshold : 0;
        }
        return badges;
    }

    // Takes no lock itself: Badges locks mutex_, which is not recursive, so holding it here as
    // well would deadlock. The totals come from the copy that Badges returns.
    UserGamificationProfileDTO Profile(const std::string& member) {
        UserGamificationProfileDTO profile;
        for (const auto& badge : Badges(member)) {
            if (!badge.IsEarned) continue;
            profile.TotalPoints += badge.PointsAwarded;
            ++profile.TotalBadgesEarned;
            // Tiers are compared exactly, in lower case. A badge with another tier text still
            // counts towards the points and the total, but towards none of the four tier counters.
            if (badge.Tier == "bronze") ++profile.BronzeBadges;
            if (badge.Tier == "silver") ++profile.SilverBadges;
            if (badge.Tier == "gold") ++profile.GoldBadges;
            if (badge.Tier == "platinum") ++profile.PlatinumBadges;
        }
        const auto [level, title] = GamificationConstants::GetLevelForPoints(profile.TotalPoints);
        profile.CurrentLevel = level;
        profile.LevelTitle = std::string(title);
        // Levels count from 1 and the array from 0, so level 1 reads Levels[0]. This relies on
        // GetLevelForPoints returning at least 1, also for zero points.
        profile.CurrentLevelMinPoints = GamificationConstants::Levels[level - 1].MinPoints;
        profile.PointsToNextLevel =
            GamificationConstants::GetPointsForNextLevel(profile.TotalPoints);
        return profile;
    }

private:
    // The pointer refers into badges_ and stays valid because that vector is filled in the
    // constructor and not changed afterwards. With duplicate keys the first entry wins.
    const BadgeProgressDTO* Find(std::string_view key) const {
        for (const auto& badge : badges_) {
            if (badge.BadgeKey == key) return &badge;
        }
        return nullptr;
    }

    // Guards earned_ and contributions_, since httplib runs handlers on several threads.
    std::mutex mutex_;
    std::vector<BadgeProgressDTO> badges_;
    // Member id to the keys of the badges that member has earned.
    std::map<std::string, std::set<std::string>> earned_;
    int contributions_ = 0;
};

// A contribution route: checks the body's shape, answers its id and the badge a first one earns.
template <class Request>
void MountContribution(DevAuth& auth, const Shared::Services::ApiRoute& route,
                       std::shared_ptr<BadgeLedger> ledger) {
    auth.MountAuthorized(route, [ledger](const DevUser& member, const httplib::Request& request,
                                         httplib::Response& response) {
        // Read has already written the 415 or 400 answer when it returns nothing, so the handler
        // just stops. The parsed value itself is not kept.
        if (!JsonAnswer::Read<Request>(request, response)) return;
        ContributionAnswer answer;
        answer.ContributionId = ledger->NextContributionId();
        // Empty from the member's second contribution on, whichever contribution route the first
        // one used, because they share one badge key and one ledger.
        if (auto badge = ledger->Award(member.Id, kContributorBadge)) {
            answer.NewBadges.push_back(std::move(*badge));
        }
        JsonAnswer::Write(response, answer);
    });
}

void AddGamificationRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    // Each handler that uses the ledger captures its own shared_ptr copy, which keeps the ledger
    // alive after this function returns.
    auto ledger = std::make_shared<BadgeLedger>(context.Data);

    auth->MountAuthorized(
        ApiRoutes::GamificationProfile,
        [ledger](const DevUser& member, const httplib::Request&, httplib::Response& response) {
            JsonAnswer::Write(response, ledger->Profile(member.Id));
        });
    auth->MountAuthorized(
        ApiRoutes::GamificationBadges,
        [ledger](const DevUser& member, const httplib::Request&, httplib::Response& response) {
            JsonAnswer::Write(response, ledger->Badges(member.Id));
        });
    auth->MountAuthorized(ApiRoutes::GamificationRetroactive,
                          [](const DevUser&, const httplib::Request&, httplib::Response& response) {
                              // Answers success without a body and leaves the ledger untouched.
                              response.status = 204;
                          });
    auth->MountAuthorized(
        ApiRoutes::GamificationVisitProgressPage,
        [ledger](const DevUser& member, const httplib::Request&, httplib::Response& response) {
            JsonAnswer::Write(response, ledger->Award(member.Id, kVisitBadge));
        });

    using namespace Shared::Models::Community;
    MountContribution<ErrorReportRequest>(*auth, ApiRoutes::CommunityErrorReport, ledger);
    MountContribution<GeneralFeedbackRequest>(*auth, ApiRoutes::CommunityFeedback, ledger);
    MountContribution<ResourceSuggestionRequest>(*auth, ApiRoutes::CommunitySuggestResource,
                                                 ledger);
    MountContribution<UseCaseRequest>(*auth, ApiRoutes::CommunityShareUseCase, ledger);
    MountContribution<StakeholderFeedbackRequest>(*auth, ApiRoutes::CommunityStakeholderFeedback,
                                                  ledger);
}

const RouteArea kGamificationRoutes("gamification", AddGamificationRoutes);

}  // namespace

}  // namespace Velmora::DevServer
