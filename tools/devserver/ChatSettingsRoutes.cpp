/*
 * Keeps one settings object per member in memory and serves it through a read route and an update
 * route that capture the same store. An update merges the fields it carries into what is stored
 * and answers with the merged result. Methods of the store lock its mutex and return copies, so a
 * handler writes its answer without holding the lock.
 */
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "shared/models/auth/UpdateChatSettingsRequest.h"

// The member's chat settings (preferred language, answer format), kept for the server's run,
// and the download-link clicks of the navigation menu, which are accepted and forgotten.
namespace Velmora::DevServer {

namespace {

using Shared::Models::Auth::UpdateChatSettingsRequest;
using Shared::Services::ApiRoutes;

// The settings of each member for one server run; an update changes the members it names.
class ChatSettingsStore {
public:
    // A member without an entry gets default settings, and asking does not create one.
    UpdateChatSettingsRequest Get(const std::string& memberId) const {
        std::lock_guard lock(mutex_);
        const auto found = settings_.find(memberId);
        return found == settings_.end() ? UpdateChatSettingsRequest{} : found->second;
    }

    UpdateChatSettingsRequest Update(const std::string& memberId,
                                     const UpdateChatSettingsRequest& change) {
        std::lock_guard lock(mutex_);
        // The first update of a member creates the entry here, starting from defaults.
        auto& current = settings_[memberId];
        // An absent field leaves the stored one alone: with language "de" stored, a change that
        // names only the format keeps "de".
        if (change.PreferredLanguage) current.PreferredLanguage = change.PreferredLanguage;
        if (change.PreferredFormat) current.PreferredFormat = change.PreferredFormat;
        if (change.CustomFormatInstruction)
            current.CustomFormatInstruction = change.CustomFormatInstruction;
        return current;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, UpdateChatSettingsRequest> settings_;
};

void AddChatSettingsRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    // Held by the handlers through shared ownership, since this function returns before any of
    // them runs.
    const auto store = std::make_shared<ChatSettingsStore>();
    auth->MountAuthorized(
        ApiRoutes::GetChatSettings,
        [store](const DevUser& member, const httplib::Request&, httplib::Response& response) {
            JsonAnswer::Write(response, store->Get(member.Id));
        });
    auth->MountAuthorized(ApiRoutes::UpdateChatSettings, [store, auth](
                                                             const DevUser& member,
                                                             const httplib::Request& request,
                                                             httplib::Response& response) {
        const auto change = JsonAnswer::Read<UpdateChatSettingsRequest>(request, response);
        if (!change) return;
        // Records the body as it was received, not the parsed change, and only after it has been
        // read successfully, so malformed requests are not recorded.
        auth->Control().RecordBody(DevAuth::RouteKey(ApiRoutes::UpdateChatSettings), request.body);
        JsonAnswer::Write(response, store->Update(member.Id, *change));
    });
    auth->MountAuthorized(ApiRoutes::AnalyticsDownloadClick,
                          [](const DevUser&, const httplib::Request&, httplib::Response& response) {
                              response.status = 204;
                          });
}

const RouteArea kChatSettingsRoutes("chat-settings", AddChatSettingsRoutes);

}  // namespace

}  // namespace Velmora::DevServer
