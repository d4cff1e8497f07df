/*
 * Serves event pages straight from sample files and runs contests whose entries live in memory.
 * Page requests turn the key and locale into a file name, after checking both, and pass the file
 * text on unparsed. Contest requests look the contest up first, answer 404 for an unknown key, and
 * then record or query the member's entry in a ContestEntries object shared by both contest
 * handlers.
 */
#include <httplib.h>

#include <boost/json/parse.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "devserver/SampleData.h"
#include "shared/models/contest/ContestEntryResultDTO.h"
#include "shared/models/contest/ContestStatusDTO.h"

// Event pages and their contest. Sample files (data folder):
//   events/visible.json            the list of visible events
//   events/<key>.json              an event page's content; events/<key>.<locale>.json per locale
//   events/contests.json           [{"key": "...", "isOpen": true}]
namespace Velmora::DevServer {

namespace {

using Shared::Models::Contest::ContestEntryResultDTO;
using Shared::Models::Contest::ContestEntryStatus;
using Shared::Models::Contest::ContestStatusDTO;
using Shared::Services::ApiRoutes;

struct Contest {
    std::string Key;
    bool IsOpen = false;
};
// Makes the fields visible to Boost.Describe; a field missing from this list would not be seen
// through it.
BOOST_DESCRIBE_STRUCT(Contest, (), (Key, IsOpen))

// Keys and locales name sample files, so they are held to a harmless alphabet.
bool IsFileNamePart(std::string_view text) {
    // Dots and slashes are excluded, so a name cannot climb out of the events folder or blur the
    // dot between key and locale. The cast matters because isalnum is undefined for negative char
    // values.
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Sends text that is already JSON. Running it through JsonAnswer::Write would encode it a second
// time, as one JSON string.
void WriteJsonText(httplib::Response& response, const std::string& text) {
    response.status = 200;
    response.set_content(text, "application/json; charset=utf-8");
}

// The entries of one server run: which member entered which contest.
class ContestEntries {
public:
    explicit ContestEntries(const SampleData& data) {
        // Without the file there are no contests, and both contest routes answer 404 for any key.
        if (const auto text = data.ReadText("events/contests.json")) {
            contests_ = Runtime::JsonSerializer::Deserialize<std::vector<Contest>>(
                *text, Runtime::JsonOptions::Web());
        }
    }

    // Needs no lock because contests_ does not change after construction. The caller gets a copy.
    std::optional<Contest> Find(std::string_view key) const {
        for (const auto& contest : contests_) {
            if (contest.Key == key) return contest;
        }
        return std::nullopt;
    }

    // True for the member's first entry.
    bool Enter(const std::string& userId, const std::string& key) {
        std::lock_guard lock(mutex_);
        // Testing and recording are one step under the lock, so of two simultaneous requests by
        // the same member just one sees true.
        return entries_.insert({userId, key}).second;
    }

    bool HasEntered(const std::string& userId, const std::string& key) const {
        std::lock_guard lock(mutex_);
        // Unlike Enter this adds nothing, so asking for the status does not count as taking part.
        return entries_.contains({userId, key});
    }

private:
    std::vector<Contest> contests_;
    // Mutable so that the const HasEntered can lock it. It guards entries_ alone.
    mutable std::mutex mutex_;
    // Pairs of user id and contest key, in that order. Both are strings, so swapping them would
    // compile and simply never match.
    std::set<std::pair<std::string, std::string>> entries_;
};

// Built here from fixed values rather than read from the badge file, and not recorded in the
// gamification ledger, so its 50 points do not show up in the member's profile.
Shared::Models::Gamification::BadgeEarnedResult ContestBadge() {
    Shared::Models::Gamification::BadgeEarnedResult badge;
    badge.BadgeKey = "contest-entrant";
    badge.Name = "Contest Entrant";
    badge.Description = "Entered the annual meeting contest.";
    badge.Tier = "bronze";
    badge.IconName = "trophy";
    badge.PointsAwarded = 50;
    return badge;
}

void AddInAppEventRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    // The handlers keep a reference to this object, not a copy, so the sample data must outlive
    // the server's use of them.
    const SampleData& data = context.Data;
    auto contests = std::make_shared<ContestEntries>(data);

    auth->MountAuthorized(
        ApiRoutes::InAppEventsVisible,
        [&data](const DevUser&, const httplib::Request&, httplib::Response& response) {
            // A missing file is answered as an empty list, so clients still receive valid JSON.
            WriteJsonText(response, data.ReadText("events/visible.json").value_or("[]"));
        });

    auth->MountAuthorized(
        ApiRoutes::InAppEventContent,
        [&data](const DevUser&, const httplib::Request& request, httplib::Response& response) {
            // The first capture group of the route's pattern.
            const std::string key = request.matches[1];
            const std::string locale = request.get_param_value("locale");
            // Must come before the file names are built below. An empty locale is allowed and
            // means no locale was asked for; a malformed name gets the same 404 as a missing page.
            if (!IsFileNamePart(key) || (!locale.empty() && !IsFileNamePart(locale))) {
                response.status = 404;
                return;
            }
            // The localised file is tried first, then the general one: key "gala" with locale "de"
            // reads events/gala.de.json and, if that is missing, events/gala.json.
            auto content = locale.empty() ? std::nullopt
                                          : data.ReadText("events/" + key + "." + locale + ".json");
            if (!content) content = data.ReadText("events/" + key + ".json");
            if (!content) {
                response.status = 404;
                return;
            }
            WriteJsonText(response, *content);
        });

    auth->MountAuthorized(ApiRoutes::ContestEnter,
                          [contests](const DevUser& member, const httplib::Request& request,
                                     httplib::Response& response) {
                              const std::string key = request.matches[1];
                              const auto contest = contests->Find(key);
                              if (!contest) {
                                  response.status = 404;
                                  return;
                              }
                              ContestEntryResultDTO result;
                              result.ContestKey = key;
                              result.IsEligible = true;
                              // Tested before Enter, so a closed contest records no entry. A
                              // member who entered earlier also gets Closed here, not
                              // AlreadyEntered.
                              if (!contest->IsOpen) {
                                  result.Status = ContestEntryStatus::Closed;
                              } else if (contests->Enter(member.Id, key)) {
                                  result.Status = ContestEntryStatus::Entered;
                                  // The badge comes with the first entry alone; a repeated request
                                  // takes the branch below and gets none.
                                  result.NewBadges.push_back(ContestBadge());
                              } else {
                                  result.Status = ContestEntryStatus::AlreadyEntered;
                                  result.AlreadyEntered = true;
                              }
                              JsonAnswer::Write(response, result);
                          });

    auth->MountAuthorized(ApiRoutes::ContestStatus,
                          [contests](const DevUser& member, const httplib::Request& request,
                                     httplib::Response& response) {
                              const std::string key = request.matches[1];
                              const auto contest = contests->Find(key);
                              if (!contest) {
                                  response.status = 404;
                                  return;
                              }
                              ContestStatusDTO status;
                              status.HasEntered = contests->HasEntered(member.Id, key);
                              // Without an entry the status keeps the default value of the DTO.
                              if (status.HasEntered) status.Status = ContestEntryStatus::Entered;
                              status.IsEligible = true;
                              // Sent separately from the entry status, so a member who entered
                              // still learns whether the contest has closed since.
                              status.IsOpen = contest->IsOpen;
                              JsonAnswer::Write(response, status);
                          });
}

const RouteArea kInAppEventRoutes("in-app-events", AddInAppEventRoutes);

}  // namespace

}  // namespace Velmora::DevServer
