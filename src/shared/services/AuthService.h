#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/http/HttpClient.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/Event.h"
#include "runtime/tasks/Task.h"
#include "shared/models/auth/CreateAccountRequest.h"
#include "shared/models/auth/LoginResponse.h"
#include "shared/models/contest/ContestEntryResultDTO.h"
#include "shared/models/contest/ContestStatusDTO.h"
#include "shared/models/gamification/BadgeEarnedResult.h"
#include "shared/models/inappevents/InAppEventContentDTO.h"
#include "shared/models/inappevents/VisibleInAppEvent.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IAuthStateNotifier.h"
#include "shared/services/IDeviceInfoService.h"
#include "shared/services/ITokenStorage.h"
#include "shared/services/SessionRefreshLock.h"
#include "shared/services/TokenManager.h"
#include "shared/services/UpdateGamificationEnabledResponse.h"
#include "shared/services/UpdatePersonaPromptingEnabledResponse.h"

namespace Velmora::Shared::Services {

// The client's server session: signs the member in, keeps the short-lived access token usable by
// exchanging the stored refresh token, revokes the session at sign-out, and answers from the
// claims of the access token. The session itself lives in the token store; every instance (one
// per service scope) works on the same store and refreshes under the one process-wide
// SessionRefreshLock.
//
// Only a refresh refused with 401, or one that finds no refresh token or user id, ends the
// session: the tokens are cleared and OnAuthenticationFailed is raised. Any other refresh failure
// keeps the tokens and fails only the current call. No token or password is ever logged.
class AuthService {
public:
    using UpdateGamificationEnabledResponse = Services::UpdateGamificationEnabledResponse;
    using UpdatePersonaPromptingEnabledResponse = Services::UpdatePersonaPromptingEnabledResponse;
    using ClaimMap = TokenManager::ClaimMap;

    // The Authorization scheme of the bearer token (RFC 6750).
    static constexpr std::string_view BearerScheme = "Bearer";
    // Failure text of a sign-in whose success answer holds no session.
    static constexpr std::string_view EmptyAnswerMessage = "The server sent an empty answer.";
    // The member of an account-creation error object that carries the message.
    static constexpr std::string_view ErrorMessageProperty = "message";

    struct LoginResult {
        bool Success = false;
        std::optional<std::string> ErrorMessage;
    };
    struct CreateAccountResult {
        bool Success = false;
        std::optional<std::string> ErrorMessage;
        bool IsRateLimited = false;
    };

    // `client` is the plain server client (no JwtAuthorizationHandler): its base address is the
    // server's and its default Authorization header carries the session. `notifier` may be null.
    AuthService(std::shared_ptr<Runtime::HttpClient> client,
                std::shared_ptr<ITokenStorage> tokenStorage,
                std::shared_ptr<TokenManager> tokenManager,
                std::shared_ptr<IApiUrlBuilder> apiUrlBuilder, std::string appType,
                std::shared_ptr<IDeviceInfoService> deviceInfoService,
                std::shared_ptr<IAuthStateNotifier> notifier,
                std::shared_ptr<Runtime::ILogger<>> logger = nullptr);

    const std::string& AppType() const noexcept { return appType_; }

    // True from the moment a sign-out has found a refresh token to revoke until the revoke ends
    // (whichever way); cleared by every successful sign-in as well.
    bool IsLogoutInProgress() const noexcept { return logoutInProgress_.load(); }
    void SetIsLogoutInProgress(bool value) noexcept { logoutInProgress_.store(value); }

    // Raised after a refresh found nothing to refresh with, or was refused with 401, once the
    // tokens are cleared. Handlers are awaited in subscription order.
    Runtime::Event<>& OnAuthenticationFailed() noexcept { return authenticationFailed_; }
    // Raised with the badges a password sign-in, an account creation or a contest entry earned.
    Runtime::Event<const std::vector<Models::Gamification::BadgeEarnedResult>&>&
    OnBadgesEarned() noexcept {
        return badgesEarned_;
    }

    // --- Sign-in, refresh and sign-out ---

    // A refused sign-in yields the server's message (one pair of enclosing quotes removed; null
    // when blank). Transport errors and unreadable answers fail the task.
    Runtime::Task<LoginResult> LoginAsync(std::string username, std::string password);
    // 429 yields IsRateLimited without reading the body; another refusal yields the "message" of
    // a JSON error object, else the raw body.
    Runtime::Task<CreateAccountResult> CreateAccountAsync(
        Models::Auth::CreateAccountRequest request);
    Runtime::Task<bool> LoginWithImisRefreshTokenAsync(std::string imisRefreshToken);
    // A refused sign-in yields the raw body as the message.
    Runtime::Task<LoginResult> DomainLoginAsync(std::string email, std::string domainKey,
                                                std::optional<std::string> firstName,
                                                std::optional<std::string> lastName,
                                                std::optional<std::string> fullName);

    // Exchanges the refresh token for new tokens under the process-wide lock. Without `force`,
    // a stored unexpired access token (perhaps just refreshed by another caller) yields true at
    // once. A server that cannot be reached yields false and keeps the tokens.
    // Called from the state notification or the failure event of a refresh (which holds the
    // lock), it neither waits nor sends: a non-forced call yields whether the stored token is
    // usable, a forced one yields false.
    Runtime::Task<bool> RefreshTokenAsync(bool force);
    // Revokes the refresh token on the server; on success clears the tokens and the header.
    Runtime::Task<bool> RevokeTokenAsync();
    // Ends the session on this device whatever the server answered a revoke: clears the stored
    // tokens and the default header, ends a sign-out in progress and notifies the
    // authentication state.
    Runtime::Task<> ClearLocalSessionAsync();

    // A usable access token, refreshed first when it is missing or expired. Fails with
    // UnauthorizedAccessException when none can be had.
    Runtime::Task<std::string> GetAccessTokenAsync();
    // As GetAccessTokenAsync, with null for every failure.
    Runtime::Task<std::optional<std::string>> TryGetAccessTokenAsync();
    // Never fails.
    Runtime::Task<bool> IsAuthenticatedAsync();

    // Whether `uri` is an address of the API (the origin of the server client's base address):
    // the session's token goes to no other.
    bool IsApiAddress(std::string_view uri) const;
    Runtime::Task<ClaimMap> GetClaimsFromTokenAsync();

    void SetAuthorizationHeader(std::string_view token);
    // Clears the tokens and the header, then raises OnAuthenticationFailed.
    Runtime::Task<> HandleAuthenticationFailure();

    // --- Claims of the access token (each fails when no access token can be had) ---

    Runtime::Task<std::string> GetFirstNameAsync();
    Runtime::Task<std::string> GetLastNameAsync();
    Runtime::Task<std::string> GetFullNameAsync();
    Runtime::Task<std::string> GetEmailAsync();
    Runtime::Task<std::string> GetUserIdAsync();
    Runtime::Task<std::string> GetExternalUserIdAsync();
    // The default persona when the token carries none.
    Runtime::Task<std::string> GetPersonaAsync();
    // True when the claim is missing or empty.
    Runtime::Task<bool> IsGamificationEnabledAsync();
    Runtime::Task<bool> IsPersonaPromptingEnabledAsync();
    // False when the claim is missing, empty or not the word true.
    Runtime::Task<bool> HasAcceptedRequiredAgreementsAsync();
    Runtime::Task<bool> HasUnreadAnnouncementsAsync();

    // Reads a claim text as a flag: true only for the word true, in any case, blanks around it
    // ignored.
    static bool ParseFlag(std::string_view text);

    // --- Setting toggles and event calls (never fail; a failure yields false, null or empty) ---

    // Switches the setting on the server and stores the access token of its answer.
    Runtime::Task<bool> SetGamificationEnabledAsync(bool enabled);
    Runtime::Task<bool> SetPersonaPromptingEnabledAsync(bool enabled);
    Runtime::Task<std::vector<Models::InAppEvents::VisibleInAppEvent>> GetVisibleInAppEventsAsync();
    Runtime::Task<std::optional<Models::InAppEvents::InAppEventContentDTO>>
    GetInAppEventContentAsync(std::string eventKey, std::optional<std::string> locale);
    Runtime::Task<std::optional<Models::Contest::ContestEntryResultDTO>> EnterContestAsync(
        std::string contestKey);
    Runtime::Task<std::optional<Models::Contest::ContestStatusDTO>> GetContestStatusAsync(
        std::string contestKey);

private:
    template <class TBody>
    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> PostAsync(std::string path,
                                                                           const TBody& body);
    // One request with the bearer token on the request itself (not the client's default).
    std::shared_ptr<Runtime::HttpRequestMessage> AuthorizedRequest(
        Runtime::HttpMethod method, std::string path, const std::string& accessToken) const;

    Runtime::Task<> CompleteSignInAsync(Models::Auth::LoginResponse response, bool raiseBadges);
    Runtime::Task<> NotifyStateChangedAsync();
    Runtime::Task<bool> RefreshUnderLockAsync(bool force);
    Runtime::Task<bool> AnswerWithinCallOutAsync(bool force);
    Runtime::Task<std::string> GetClaimAsync(std::string_view claimType);
    template <class TResponse>
    Runtime::Task<bool> ToggleSettingAsync(std::string path, bool enabled);
    void RaiseBadgesEarned(const std::vector<Models::Gamification::BadgeEarnedResult>& badges);

    std::shared_ptr<Runtime::HttpClient> client_;
    std::shared_ptr<ITokenStorage> tokenStorage_;
    std::shared_ptr<TokenManager> tokenManager_;
    std::shared_ptr<IDeviceInfoService> deviceInfoService_;
    std::shared_ptr<IApiUrlBuilder> apiUrlBuilder_;
    std::string appType_;
    std::shared_ptr<IAuthStateNotifier> notifier_;
    std::shared_ptr<Runtime::ILogger<>> logger_;
    SessionRefreshLock& refreshLock_;
    Runtime::Event<> authenticationFailed_;
    Runtime::Event<const std::vector<Models::Gamification::BadgeEarnedResult>&> badgesEarned_;
    std::atomic<bool> logoutInProgress_{false};
};

}  // namespace Velmora::Shared::Services
