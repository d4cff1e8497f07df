/*
 * Mounts one authorized route per switch from a single template. A request passes through the same
 * steps for both: parse the body, change one bool of the stored user, then issue a token from the
 * updated user.
 */
#include <httplib.h>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "shared/models/auth/SettingToggleBody.h"
#include "shared/services/UpdateGamificationEnabledResponse.h"
#include "shared/services/UpdatePersonaPromptingEnabledResponse.h"

// The member's two setting switches; each answers with a new access token carrying the change.
namespace Velmora::DevServer {

namespace {

using Shared::Services::ApiRoutes;

// `TAnswer` needs an AccessToken member. `setting` is a pointer to a bool member of DevUser, so
// another switch needs only one more call with its route, field and answer type.
template <class TAnswer>
void MountToggle(const std::shared_ptr<DevAuth>& auth, const Shared::Services::ApiRoute& route,
                 bool DevUser::*setting) {
    // The handler holds a weak reference, so it does not keep the DevAuth that it is mounted on
    // alive.
    std::weak_ptr<DevAuth> weak = auth;
    auth->MountAuthorized(route, [weak, setting](const DevUser& member,
                                                 const httplib::Request& request,
                                                 httplib::Response& response) {
        const auto auth = weak.lock();
        const auto body =
            JsonAnswer::Read<Shared::Models::Auth::SettingToggleBody>(request, response);
        if (!auth || !body) return;
        const auto updated =
            auth->Users().Update(member.Id, [&](DevUser& user) { user.*setting = body->Enabled; });
        // The member was authorized but the update gave no user back, so the request ends as
        // unauthorized.
        if (!updated) {
            response.status = 401;
            return;
        }
        TAnswer answer;
        // The token is built from `updated`, not `member`, which is the user as passed in before
        // the change.
        answer.AccessToken = auth->IssueAccessToken(*updated);
        JsonAnswer::Write(response, answer);
    });
}

void AddSettingRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    MountToggle<Shared::Services::UpdateGamificationEnabledResponse>(
        auth, ApiRoutes::GamificationEnabledSetting, &DevUser::GamificationEnabled);
    MountToggle<Shared::Services::UpdatePersonaPromptingEnabledResponse>(
        auth, ApiRoutes::PersonaPromptingEnabledSetting, &DevUser::PersonaPromptingEnabled);
}

const RouteArea kSettingRoutes("settings", AddSettingRoutes);

}  // namespace

}  // namespace Velmora::DevServer
