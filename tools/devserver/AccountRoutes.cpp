/*
 * Answers the member's requests about the agreement, the announcements and account deletion
 * through handlers mounted on DevAuth, which hands each one the member. What a request changes is
 * kept in two places: flags on the user record, and a map with the times of acceptance that the
 * two agreement handlers share. Accepting writes both, and asking for the required agreement reads
 * both, so the order in which a client calls them shows in the answer.
 */
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "devserver/SampleData.h"
#include "runtime/json/JsonSerializer.h"
#include "shared/models/agreement/AgreementDTO.h"
#include "shared/models/announcements/AnnouncementDTO.h"
#include "shared/services/ApiRoutes.h"

// The member's agreement, announcements and account deletion. Sample files (data folder):
//   agreements/required.json      the required agreement (its HTML carries hostile markup)
//   announcements/latest.json     the latest announcements (their HTML too)
// Accepting records the member's acceptance, which the next access token carries; marking the
// announcements read clears the member's unread flag.
namespace Velmora::DevServer {

namespace {

using Shared::Models::Agreement::AgreementDTO;
using Shared::Models::Announcements::AnnouncementDTO;
using Shared::Services::ApiRoutes;

// Only a missing file gives nullopt, and each caller decides what that means: a 404 for the
// agreement, an empty list for the announcements.
template <class T>
std::optional<T> ReadSample(const SampleData& data, std::string_view file) {
    const auto text = data.ReadText(file);
    if (!text) return std::nullopt;
    return Runtime::JsonSerializer::Deserialize<T>(*text, Runtime::JsonOptions::Web());
}

// When each member accepted during this run of the server.
struct Acceptances {
    // Guards ByMember, because the server handles requests on several threads.
    std::mutex Mutex;
    std::map<std::string, Runtime::DateTime> ByMember;
};

// Both handlers hold the same Acceptances, which lives as long as either of them. The sample data
// is captured by reference and has to outlive the handlers.
void MountAgreement(const std::shared_ptr<DevAuth>& auth, const SampleData& data) {
    auto acceptances = std::make_shared<Acceptances>();
    auth->MountAuthorized(ApiRoutes::AgreementRequired,
                          [&data, acceptances](const DevUser& member, const httplib::Request&,
                                               httplib::Response& response) {
                              // Parsed for this request alone, so setting DateAgreed below does
                              // not touch the sample.
                              auto agreement =
                                  ReadSample<AgreementDTO>(data, "agreements/required.json");
                              if (!agreement) {
                                  JsonAnswer::Error(response, 404, "No agreement is required.");
                                  return;
                              }
                              // Held to the end of the handler, so that an acceptance on another
                              // thread cannot overwrite the date while it is copied.
                              std::lock_guard lock(acceptances->Mutex);
                              const auto accepted = acceptances->ByMember.find(member.Id);
                              // A time from this run comes first. A member whose flag is set
                              // without such a time gets the agreement's own effective date, and
                              // for one with neither DateAgreed stays as the sample has it.
                              if (accepted != acceptances->ByMember.end()) {
                                  agreement->DateAgreed = accepted->second;
                              } else if (member.AgreementsAccepted) {
                                  agreement->DateAgreed = agreement->EffectiveDate;
                              }
                              JsonAnswer::Write(response, *agreement);
                          });

    // A weak pointer, so the handler does not extend the life of auth; it has to lock it on each
    // request and cope with null.
    std::weak_ptr<DevAuth> weak = auth;
    auth->MountAuthorized(ApiRoutes::AgreementAccept, [weak, &data, acceptances](
                                                          const DevUser& member,
                                                          const httplib::Request& request,
                                                          httplib::Response& response) {
        const auto auth = weak.lock();
        const auto agreement = ReadSample<AgreementDTO>(data, "agreements/required.json");
        // The id in the path is compared as text with the sample's: for an AgreementId of 7, "7"
        // matches and "07" would not.
        if (!auth || !agreement || request.matches[1] != std::to_string(agreement->AgreementId)) {
            JsonAnswer::Error(response, 404, "No such agreement.");
            return;
        }
        // The member passed in is const, so the flag is changed through the user store by id.
        auth->Users().Update(member.Id, [](DevUser& user) { user.AgreementsAccepted = true; });
        std::lock_guard lock(acceptances->Mutex);
        // Accepting again replaces the earlier time.
        acceptances->ByMember[member.Id] = Runtime::DateTime::UtcNow();
        response.status = 200;
    });
}

void MountAnnouncements(const std::shared_ptr<DevAuth>& auth, const SampleData& data) {
    auth->MountAuthorized(
        ApiRoutes::AnnouncementLatest,
        [&data](const DevUser&, const httplib::Request&, httplib::Response& response) {
            JsonAnswer::Write(response, ReadSample<std::vector<AnnouncementDTO>>(
                                            data, "announcements/latest.json")
                                            .value_or(std::vector<AnnouncementDTO>{}));
        });
    std::weak_ptr<DevAuth> weak = auth;
    // Answers 200 in either case; the flag is only cleared while auth still exists.
    auth->MountAuthorized(
        ApiRoutes::AnnouncementMarkAllAsRead,
        [weak](const DevUser& member, const httplib::Request&, httplib::Response& response) {
            if (const auto auth = weak.lock()) {
                auth->Users().Update(member.Id,
                                     [](DevUser& user) { user.UnreadAnnouncements = false; });
            }
            response.status = 200;
        });
}

// The sample data is passed on by reference into the handlers, so the context's data must live as
// long as they do.
void AddAccountRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    MountAgreement(auth, context.Data);
    MountAnnouncements(auth, context.Data);
    // The request is only taken note of: the sample accounts stay for the next run.
    auth->MountAuthorized(ApiRoutes::AuthRequestAccountDeletion,
                          [](const DevUser&, const httplib::Request&, httplib::Response& response) {
                              response.status = 200;
                          });
}

const RouteArea kAccountRoutes("account", AddAccountRoutes);

}  // namespace

}  // namespace Velmora::DevServer
