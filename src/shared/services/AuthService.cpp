/*
 * Manages a user's session against the API: signs in, renews, hands out and revokes tokens, and
 * sends requests on the user's behalf. The sign-in methods end in CompleteSignInAsync, which
 * stores the tokens, sets the client's default header and notifies listeners. Claim getters and
 * authorized calls go through GetAccessTokenAsync, which returns the stored token or renews it by
 * RefreshTokenAsync. Renewals run under a session refresh lock, and calls that come back from a
 * renewal's own events are answered without waiting for it. Token storage and the client's default
 * header are separate state, so both are updated together, before anybody is notified.
 */
#include "shared/services/AuthService.h"

#include <exception>
#include <utility>

#include "runtime/http/HttpClientJson.h"
#include "runtime/http/HttpOrigin.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/JsonContent.h"
#include "runtime/json/JsonException.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "shared/models/auth/DomainLoginRequest.h"
#include "shared/models/auth/ImisLoginRequest.h"
#include "shared/models/auth/LoginRequest.h"
#include "shared/models/auth/RefreshRequest.h"
#include "shared/models/auth/RevokeRequest.h"
#include "shared/models/auth/SettingToggleBody.h"
#include "shared/models/contest/ContestEnterRequest.h"
#include "shared/services/ApiRoutes.h"
#include "shared/services/ClaimTypes.h"
#include "shared/services/InvalidOperationException.h"
#include "shared/services/UnauthorizedAccessException.h"

namespace Velmora::Shared::Services {

namespace {

using Models::Auth::LoginResponse;
using Runtime::HttpResponseMessage;
using Runtime::HttpStatusCode;
using Runtime::JsonOptions;
using Runtime::JsonSerializer;

// The first two texts go with UnauthorizedAccessException, where signing in again is the remedy.
// The third goes with InvalidOperationException, because it reports a token store that contradicts
// a successful renewal.
constexpr std::string_view NotSignedInMessage = "Nobody is signed in.";
constexpr std::string_view RefreshFailedMessage = "The session could not be renewed.";
constexpr std::string_view NoTokenAfterRefreshMessage =
    "The token store holds no access token after a successful refresh.";

// The one method of the setting toggles and the contest entry.
constexpr Runtime::HttpMethod WriteMethod() {
    // Stops the build for any other method name. Without it, a value such as "DELETE" would fall
    // through to the last return and be sent as POST.
    static_assert(ApiRoutes::WriteMethod == "POST" || ApiRoutes::WriteMethod == "PUT" ||
                  ApiRoutes::WriteMethod == "PATCH");
    if (ApiRoutes::WriteMethod == "PUT") return Runtime::HttpMethod::Put;
    if (ApiRoutes::WriteMethod == "PATCH") return Runtime::HttpMethod::Patch;
    return Runtime::HttpMethod::Post;
}

// Stored values may be absent or present but blank of content; both count as "no token" in the
// checks below.
bool IsNullOrEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

int StatusNumber(const HttpResponseMessage& response) {
    return static_cast<int>(response.StatusCode());
}

// The shared pointer is taken by value so that the coroutine itself keeps the response alive while
// the body is being read.
Runtime::Task<std::string> ReadBodyAsync(std::shared_ptr<HttpResponseMessage> response) {
    co_return co_await response->Content()->ReadAsStringAsync();
}

// A body whose JSON is null reads as nullopt; malformed JSON throws.
template <class T>
Runtime::Task<std::optional<T>> ReadJsonAsync(std::shared_ptr<HttpResponseMessage> response) {
    const std::string text = co_await response->Content()->ReadAsStringAsync();
    co_return JsonSerializer::Deserialize<std::optional<T>>(text, JsonOptions::Web());
}

// The message of a refused password sign-in: the body without one pair of enclosing quotes,
// or nothing when that is blank.
std::optional<std::string> LoginErrorMessage(std::string body) {
    // One pair of quotes is removed, so "Wrong password" in quotes becomes the bare text and a
    // body of two quotes becomes empty, which then counts as no message. The size check keeps a
    // single quote character from matching as both front and back, where size() - 2 would wrap
    // around.
    if (body.size() >= 2 && body.front() == '"' && body.back() == '"') {
        body = body.substr(1, body.size() - 2);
    }
    if (Runtime::TextTrim::IsNullOrWhiteSpace(body)) return std::nullopt;
    return body;
}

// The message of a refused account creation: the string member ErrorMessageProperty of a JSON
// error object, else the raw body (which may be empty).
std::string CreateAccountErrorMessage(const std::string& body) {
    std::optional<std::string> message;
    boost::json::value document;
    try {
        // If parsing throws, document keeps its initial null value, so the object test below fails
        // and the raw body is used.
        document = JsonSerializer::Parse(body);
    } catch (const Runtime::JsonException&) {
        // Not JSON: the raw body is the message.
    }
    if (document.is_object()) {
        const auto* member = document.as_object().if_contains(AuthService::ErrorMessageProperty);
        if (member != nullptr && member->is_string()) {
            message = std::string(member->as_string());
        }
    }
    // A missing, non-string or blank member falls back to the whole body, so the caller still gets
    // whatever the server wrote.
    if (!message || Runtime::TextTrim::IsNullOrWhiteSpace(*message)) return body;
    return *message;
}

bool HasBadges(const std::optional<std::vector<Models::Gamification::BadgeEarnedResult>>& badges) {
    return badges && !badges->empty();
}

}  // namespace

// The notifier and the logger may be null, as their uses are preceded by a test. The other
// pointers are dereferenced directly and must be set.
AuthService::AuthService(std::shared_ptr<Runtime::HttpClient> client,
                         std::shared_ptr<ITokenStorage> tokenStorage,
                         std::shared_ptr<TokenManager> tokenManager,
                         std::shared_ptr<IApiUrlBuilder> apiUrlBuilder, std::string appType,
                         std::shared_ptr<IDeviceInfoService> deviceInfoService,
                         std::shared_ptr<IAuthStateNotifier> notifier,
                         std::shared_ptr<Runtime::ILogger<>> logger)
    : client_(std::move(client)),
      tokenStorage_(std::move(tokenStorage)),
      tokenManager_(std::move(tokenManager)),
      deviceInfoService_(std::move(deviceInfoService)),
      apiUrlBuilder_(std::move(apiUrlBuilder)),
      appType_(std::move(appType)),
      notifier_(std::move(notifier)),
      logger_(std::move(logger)),
      refreshLock_(SessionRefreshLock::Shared()) {}

// --- Requests ---

template <class TBody>
Runtime::Task<std::shared_ptr<HttpResponseMessage>> AuthService::PostAsync(std::string path,
                                                                           const TBody& body) {
    return client_->PostAsync(std::move(path), Runtime::JsonContent::Create(body));
}

// Puts the token on this one request instead of relying on the client's default header. The
// default is set by sign-in, refresh and similar steps, but not when GetAccessTokenAsync simply
// finds a valid token in storage, so it may be absent at that point.
std::shared_ptr<Runtime::HttpRequestMessage> AuthService::AuthorizedRequest(
    Runtime::HttpMethod method, std::string path, const std::string& accessToken) const {
    auto request = std::make_shared<Runtime::HttpRequestMessage>(method, std::move(path));
    request->Headers().SetAuthorization({std::string(BearerScheme), accessToken});
    return request;
}

// Affects later requests sent through the same client, including those of PostAsync, which sets no
// header itself.
void AuthService::SetAuthorizationHeader(std::string_view token) {
    client_->SetDefaultAuthorization({std::string(BearerScheme), std::string(token)});
}

Runtime::Task<> AuthService::NotifyStateChangedAsync() {
    if (notifier_) co_await notifier_->NotifyAuthenticationStateChangedAsync();
}

void AuthService::RaiseBadgesEarned(
    const std::vector<Models::Gamification::BadgeEarnedResult>& badges) {
    badgesEarned_.Raise(badges);
}

// Takes the response by value because it must outlive the suspensions below. The notification
// comes last: a listener that asks for the token or a claim in reply must already find the new
// session.
Runtime::Task<> AuthService::CompleteSignInAsync(LoginResponse response, bool raiseBadges) {
    co_await tokenStorage_->StoreTokensAsync(response);
    SetAuthorizationHeader(response.AccessToken);
    // A sign-out that ended without clearing the flag must not hide the next session's expiry.
    logoutInProgress_ = false;
    if (raiseBadges && HasBadges(response.NewBadges)) RaiseBadgesEarned(*response.NewBadges);
    co_await NotifyStateChangedAsync();
}

// --- Sign-in ---

Runtime::Task<AuthService::LoginResult> AuthService::LoginAsync(std::string username,
                                                                std::string password) {
    // A refusal or a JSON null is reported in the result, whereas a failed send or malformed JSON
    // leaves as an exception for the caller to handle.
    Models::Auth::LoginRequest request;
    request.DeviceDetail = co_await deviceInfoService_->GetDeviceDetailAsync();
    request.Username = std::move(username);
    request.Password = std::move(password);
    request.AppType = appType_;
    auto response = co_await PostAsync(apiUrlBuilder_->AuthLogin(), request);
    if (!response->IsSuccessStatusCode()) {
        std::string body = co_await ReadBodyAsync(response);
        if (logger_) {
            logger_->LogDebug("Sign-in refused with status {Status}: {Body}",
                              StatusNumber(*response), body);
        }
        co_return LoginResult{false, LoginErrorMessage(std::move(body))};
    }
    auto session = co_await ReadJsonAsync<LoginResponse>(response);
    // A successful status with a null body carries no tokens, so it counts as a failed sign-in
    // without a message, and the stored session stays as it was.
    if (!session) co_return LoginResult{false, std::nullopt};
    co_await CompleteSignInAsync(std::move(*session), /*raiseBadges=*/true);
    co_return LoginResult{true, std::nullopt};
}

Runtime::Task<AuthService::CreateAccountResult> AuthService::CreateAccountAsync(
    Models::Auth::CreateAccountRequest request) {
    // Both fields are overwritten whatever the caller put in them; the remaining fields are sent
    // as given.
    request.AppType = appType_;
    request.DeviceDetail = co_await deviceInfoService_->GetDeviceDetailAsync();
    auto response = co_await PostAsync(apiUrlBuilder_->AuthCreateAccount(), request);
    // Tested before the general failure branch, which would also match this status. The third
    // field of the result tells the caller that it was the rate limit, not the entered data, that
    // stopped the request.
    if (response->StatusCode() == HttpStatusCode::TooManyRequests) {
        co_return CreateAccountResult{false, std::nullopt, true};
    }
    if (!response->IsSuccessStatusCode()) {
        const std::string body = co_await ReadBodyAsync(response);
        if (logger_) {
            logger_->LogDebug("Account creation refused with status {Status}: {Body}",
                              StatusNumber(*response), body);
        }
        co_return CreateAccountResult{false, CreateAccountErrorMessage(body), false};
    }
    auto session = co_await ReadJsonAsync<LoginResponse>(response);
    if (!session) co_return CreateAccountResult{false, std::string(EmptyAnswerMessage), false};
    co_await CompleteSignInAsync(std::move(*session), /*raiseBadges=*/true);
    co_return CreateAccountResult{true, std::nullopt, false};
}

Runtime::Task<bool> AuthService::LoginWithImisRefreshTokenAsync(std::string imisRefreshToken) {
    Models::Auth::ImisLoginRequest request;
    request.DeviceDetail = co_await deviceInfoService_->GetDeviceDetailAsync();
    request.RefreshToken = std::move(imisRefreshToken);
    request.AppType = appType_;
    auto response = co_await PostAsync(apiUrlBuilder_->AuthLoginWithImisRefreshToken(), request);
    if (!response->IsSuccessStatusCode()) co_return false;
    auto session = co_await ReadJsonAsync<LoginResponse>(response);
    if (!session) co_return false;
    // New badges in the response are not announced on this path, unlike a password sign-in or an
    // account creation.
    co_await CompleteSignInAsync(std::move(*session), /*raiseBadges=*/false);
    co_return true;
}

Runtime::Task<AuthService::LoginResult> AuthService::DomainLoginAsync(
    std::string email, std::string domainKey, std::optional<std::string> firstName,
    std::optional<std::string> lastName, std::optional<std::string> fullName) {
    Models::Auth::DomainLoginRequest request;
    request.DeviceDetail = co_await deviceInfoService_->GetDeviceDetailAsync();
    request.Email = std::move(email);
    request.DomainKey = std::move(domainKey);
    request.AppType = appType_;
    request.FirstName = std::move(firstName);
    request.LastName = std::move(lastName);
    request.FullName = std::move(fullName);
    auto response = co_await PostAsync(apiUrlBuilder_->AuthDomainLogin(), request);
    if (!response->IsSuccessStatusCode()) {
        std::string body = co_await ReadBodyAsync(response);
        if (logger_) {
            logger_->LogDebug("Domain sign-in refused with status {Status}: {Body}",
                              StatusNumber(*response), body);
        }
        // The body is passed on unedited. In contrast to LoginAsync, enclosing quotes remain and
        // an empty body arrives as an empty string, not as nullopt.
        co_return LoginResult{false, std::move(body)};
    }
    auto session = co_await ReadJsonAsync<LoginResponse>(response);
    if (!session) co_return LoginResult{false, std::string(EmptyAnswerMessage)};
    co_await CompleteSignInAsync(std::move(*session), /*raiseBadges=*/false);
    co_return LoginResult{true, std::nullopt};
}

// --- Refresh ---

Runtime::Task<bool> AuthService::RefreshTokenAsync(bool force) {
    // This test must precede the wait: a call made from within the lock holder's own notification
    // would otherwise wait for a lock that is released only after the call itself returns.
    if (refreshLock_.IsCalledOutByHolder()) co_return co_await AnswerWithinCallOutAsync(force);
    co_await refreshLock_.WaitAsync();
    SessionRefreshLock::Holder holder(refreshLock_);
    // Awaiting here keeps holder in scope until the renewal has finished. Returning the inner task
    // unawaited would end the holder's life before the work was done.
    co_return co_await RefreshUnderLockAsync(force);
}

Runtime::Task<bool> AuthService::AnswerWithinCallOutAsync(bool force) {
    // Reached from the notification or failure event of the refresh that holds the lock, which
    // waits for this call: waiting for the lock would never end. That refresh has just stored its
    // outcome, so a usable stored token is the answer; without one (cleared, or already expired
    // by a clock running ahead of the server's) and for a forced refresh, nothing can be renewed
    // from here and the answer is false.
    if (force) co_return false;
    const auto stored = co_await tokenStorage_->GetAccessTokenAsync();
    // For example, a listener told of a successful renewal gets true through the new token, while
    // a handler of the failure event gets false because the tokens were cleared before the event
    // was raised.
    co_return !IsNullOrEmpty(stored) && !tokenManager_->IsTokenExpired(*stored);
}

Runtime::Task<bool> AuthService::RefreshUnderLockAsync(bool force) {
    // The stored token is checked again now that the lock is held. If two callers find an expired
    // token, the first renews it and the second, after waiting, sees the new one here and returns
    // true without a second request. A forced call skips this and goes to the server even with a
    // valid token.
    if (!force) {
        const auto current = co_await tokenStorage_->GetAccessTokenAsync();
        if (!IsNullOrEmpty(current) && !tokenManager_->IsTokenExpired(*current)) co_return true;
    }
    const auto refreshToken = co_await tokenStorage_->GetRefreshTokenAsync();
    const auto userId = co_await tokenStorage_->GetUserIdAsync();
    // The request needs both values. Without either of them no renewal can succeed, so the session
    // is ended at once rather than after a round trip.
    if (IsNullOrEmpty(refreshToken) || IsNullOrEmpty(userId)) {
        co_await HandleAuthenticationFailure();
        co_return false;
    }

    Models::Auth::RefreshRequest request;
    request.DeviceDetail = co_await deviceInfoService_->GetDeviceDetailAsync();
    request.RefreshToken = *refreshToken;
    request.UserId = *userId;
    request.AppType = appType_;

    std::shared_ptr<HttpResponseMessage> response;
    std::exception_ptr sendFailure;
    try {
        response = co_await PostAsync(apiUrlBuilder_->AuthRefresh(), request);
    } catch (const Runtime::HttpRequestException&) {
        sendFailure = std::current_exception();
    } catch (const Runtime::OperationCanceledException&) {
        sendFailure = std::current_exception();  // the client's time-out
    }
    if (sendFailure) {
        if (logger_) logger_->LogWarning(sendFailure, "The token refresh could not be sent");
        // A failed send says nothing about whether the session is still valid, so the tokens stay
        // stored and a later call can try again. Being offline therefore yields false without
        // signing the user out.
        co_return false;
    }

    if (!response->IsSuccessStatusCode()) {
        if (logger_) {
            logger_->LogWarning("The server refused the token refresh with status {Status}",
                                StatusNumber(*response));
        }
        // Only status 401 is taken as the end of the session. With a 500, say, the method also
        // returns false, but the tokens are kept and no failure event is raised.
        if (response->StatusCode() == HttpStatusCode::Unauthorized) {
            co_await HandleAuthenticationFailure();
        }
        co_return false;
    }
    auto session = co_await ReadJsonAsync<LoginResponse>(response);
    if (!session) co_return false;
    // Storage and header are updated before listeners hear of it, since AnswerWithinCallOutAsync
    // answers their calls from the stored token.
    co_await tokenStorage_->StoreTokensAsync(*session);
    SetAuthorizationHeader(session->AccessToken);
    {
        // Marks the notification as a call-out of the lock holder, so that a listener calling
        // RefreshTokenAsync takes the branch that does not wait. The inner block limits the mark
        // to the notification.
        SessionRefreshLock::CallOut callOut(refreshLock_);
        co_await NotifyStateChangedAsync();
    }
    co_return true;
}

// Runs with the refresh lock held, as RefreshUnderLockAsync calls it. Tokens and header are
// cleared before the event, so a handler that asks for a token sees the session as ended. The
// state notifier is not called here; the event is the signal for this case.
Runtime::Task<> AuthService::HandleAuthenticationFailure() {
    co_await tokenStorage_->ClearTokensAsync();
    client_->ClearDefaultAuthorization();
    if (authenticationFailed_.HandlerCount() == 0) co_return;
    SessionRefreshLock::CallOut callOut(refreshLock_);
    co_await authenticationFailed_.RaiseAsync();
}

// --- Sign-out ---

Runtime::Task<bool> AuthService::RevokeTokenAsync() {
    // Without a refresh token there is nothing to revoke, so the method leaves before the flag is
    // raised and before any request is made.
    const auto refreshToken = co_await tokenStorage_->GetRefreshTokenAsync();
    if (IsNullOrEmpty(refreshToken)) co_return false;

    logoutInProgress_ = true;
    // Cleared however the revoke ends: a flag left set would hide the session expiry of the next
    // member who signs in during this run.
    struct ClearOnExit {
        std::atomic<bool>& flag;
        // The object lives in the coroutine's frame, so this runs on each co_return below and also
        // when an awaited call throws.
        ~ClearOnExit() { flag = false; }
    } clearOnExit{logoutInProgress_};

    const auto accessToken = co_await tokenStorage_->GetAccessTokenAsync();
    // PostAsync relies on the client's default header, which may not be set if the token so far
    // has merely been read from storage. The token is used even if it has expired; no renewal is
    // started for a sign-out.
    if (!IsNullOrEmpty(accessToken)) SetAuthorizationHeader(*accessToken);

    Models::Auth::RevokeRequest request;
    request.RefreshToken = *refreshToken;
    auto response = co_await PostAsync(apiUrlBuilder_->AuthRevoke(), request);
    if (!response->IsSuccessStatusCode()) {
        if (logger_) {
            logger_->LogWarning("The server refused the sign-out with status {Status}",
                                StatusNumber(*response));
        }
        // After a refusal the local session remains complete. A caller who wants to sign out
        // regardless can follow up with ClearLocalSessionAsync.
        co_return false;
    }
    co_await tokenStorage_->ClearTokensAsync();
    client_->ClearDefaultAuthorization();
    co_await NotifyStateChangedAsync();
    co_return true;
}

// Ends the session on this device without contacting the server, so it also works offline.
// Listeners are told last, when the token and header are gone.
Runtime::Task<> AuthService::ClearLocalSessionAsync() {
    co_await tokenStorage_->ClearTokensAsync();
    client_->ClearDefaultAuthorization();
    logoutInProgress_ = false;
    co_await NotifyStateChangedAsync();
}

// --- Access token ---

Runtime::Task<std::string> AuthService::GetAccessTokenAsync() {
    // The usual path: a stored token that has not expired is returned without taking the lock or
    // sending a request.
    const auto stored = co_await tokenStorage_->GetAccessTokenAsync();
    if (!IsNullOrEmpty(stored) && !tokenManager_->IsTokenExpired(*stored)) co_return *stored;

    const auto refreshToken = co_await tokenStorage_->GetRefreshTokenAsync();
    const auto userId = co_await tokenStorage_->GetUserIdAsync();
    // Distinguishes "never signed in" from "session ended". With no access token and an incomplete
    // refresh pair, it throws without raising the failure event. An expired access token with the
    // same gap goes on to RefreshTokenAsync, which clears the session and raises the event before
    // the second exception is thrown here.
    if (IsNullOrEmpty(stored) && (IsNullOrEmpty(refreshToken) || IsNullOrEmpty(userId))) {
        throw UnauthorizedAccessException(std::string(NotSignedInMessage));
    }
    if (!co_await RefreshTokenAsync(false)) {
        throw UnauthorizedAccessException(std::string(RefreshFailedMessage));
    }
    // RefreshTokenAsync reports just success or failure, so the token has to be read from storage
    // again.
    const auto refreshed = co_await tokenStorage_->GetAccessTokenAsync();
    if (!refreshed) throw InvalidOperationException(std::string(NoTokenAfterRefreshMessage));
    co_return *refreshed;
}

// Turns any failure into nullopt, including network and JSON errors, so the caller cannot tell a
// missing session from an unreachable server.
Runtime::Task<std::optional<std::string>> AuthService::TryGetAccessTokenAsync() {
    try {
        co_return co_await GetAccessTokenAsync();
    } catch (...) {
        co_return std::nullopt;
    }
}

// Lets a caller decide whether an address belongs to the API by comparing origins. A client
// without a base address has nothing to compare with, so the answer is false.
bool AuthService::IsApiAddress(std::string_view uri) const {
    const auto base = client_->BaseAddress();
    return base && Runtime::HttpOrigin::AreSame(*base, uri);
}

// More than a look into storage: an expired token starts a renewal, so this call may send a
// request, notify listeners or end the session.
Runtime::Task<bool> AuthService::IsAuthenticatedAsync() {
    const auto token = co_await TryGetAccessTokenAsync();
    co_return !IsNullOrEmpty(token);
}

Runtime::Task<AuthService::ClaimMap> AuthService::GetClaimsFromTokenAsync() {
    const std::string token = co_await GetAccessTokenAsync();
    co_return tokenManager_->GetClaimsFromToken(token);
}

// --- Claims ---

bool AuthService::ParseFlag(std::string_view text) {
    return Runtime::TextCompare::Equals(Runtime::TextTrim::Trim(text), "true",
                                        Runtime::StringComparison::OrdinalIgnoreCase);
}

// Throws like GetAccessTokenAsync when no token can be had. The coroutine stores the view, not the
// text, so the text behind claimType must outlive the task; the getters below pass ClaimTypes
// constants.
Runtime::Task<std::string> AuthService::GetClaimAsync(std::string_view claimType) {
    const std::string token = co_await GetAccessTokenAsync();
    co_return tokenManager_->GetEntitlement(token, claimType);
}

Runtime::Task<std::string> AuthService::GetFirstNameAsync() {
    return GetClaimAsync(ClaimTypes::FirstName);
}

Runtime::Task<std::string> AuthService::GetLastNameAsync() {
    return GetClaimAsync(ClaimTypes::LastName);
}

Runtime::Task<std::string> AuthService::GetFullNameAsync() {
    return GetClaimAsync(ClaimTypes::FullName);
}

Runtime::Task<std::string> AuthService::GetEmailAsync() {
    return GetClaimAsync(ClaimTypes::Email);
}

Runtime::Task<std::string> AuthService::GetUserIdAsync() {
    return GetClaimAsync(ClaimTypes::UserId);
}

Runtime::Task<std::string> AuthService::GetExternalUserIdAsync() {
    return GetClaimAsync(ClaimTypes::ExternalUserId);
}

Runtime::Task<std::string> AuthService::GetPersonaAsync() {
    std::string persona = co_await GetClaimAsync(ClaimTypes::Persona);
    if (persona.empty()) co_return std::string(ClaimTypes::DefaultPersona);
    co_return persona;
}

Runtime::Task<bool> AuthService::IsGamificationEnabledAsync() {
    const std::string value = co_await GetClaimAsync(ClaimTypes::GamificationEnabled);
    // An empty claim counts as enabled, so the feature is switched off just by a value that is
    // present and not "true", such as "false".
    co_return value.empty() || ParseFlag(value);
}

Runtime::Task<bool> AuthService::IsPersonaPromptingEnabledAsync() {
    const std::string value = co_await GetClaimAsync(ClaimTypes::PersonaPromptingEnabled);
    co_return value.empty() || ParseFlag(value);
}

Runtime::Task<bool> AuthService::HasAcceptedRequiredAgreementsAsync() {
    // No default applies here: an empty claim reads as not accepted, the opposite of the two
    // settings above.
    co_return ParseFlag(co_await GetClaimAsync(ClaimTypes::AcceptedRequiredAgreements));
}

Runtime::Task<bool> AuthService::HasUnreadAnnouncementsAsync() {
    co_return ParseFlag(co_await GetClaimAsync(ClaimTypes::HasUnreadAnnouncements));
}

// --- Setting toggles ---

template <class TResponse>
Runtime::Task<bool> AuthService::ToggleSettingAsync(std::string path, bool enabled) {
    try {
        // The settings are read from claims in the access token, so changing one requires a new
        // token. The server's answer must bring it; storing it makes the next claim getter see the
        // change.
        const std::string token = co_await GetAccessTokenAsync();
        auto request = AuthorizedRequest(WriteMethod(), std::move(path), token);
        request->SetContent(Runtime::JsonContent::Create(Models::Auth::SettingToggleBody(enabled)));
        auto response = co_await client_->SendAsync(request);
        if (!response->IsSuccessStatusCode()) co_return false;
        const auto answer = co_await ReadJsonAsync<TResponse>(response);
        // Even after a successful status, an answer without a token gives false, because the
        // stored claims would still show the old setting. A result of false therefore does not
        // prove that the server left the setting unchanged.
        if (!answer || answer->AccessToken.empty()) co_return false;
        // Replaces the access token alone; the refresh token and the user id stay as stored.
        co_await tokenStorage_->UpdateAccessTokenAsync(answer->AccessToken);
        SetAuthorizationHeader(answer->AccessToken);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

Runtime::Task<bool> AuthService::SetGamificationEnabledAsync(bool enabled) {
    return ToggleSettingAsync<UpdateGamificationEnabledResponse>(
        apiUrlBuilder_->GamificationEnabledSetting(), enabled);
}

Runtime::Task<bool> AuthService::SetPersonaPromptingEnabledAsync(bool enabled) {
    return ToggleSettingAsync<UpdatePersonaPromptingEnabledResponse>(
        apiUrlBuilder_->PersonaPromptingEnabledSetting(), enabled);
}

// --- Events and contests ---

Runtime::Task<std::vector<Models::InAppEvents::VisibleInAppEvent>>
AuthService::GetVisibleInAppEventsAsync() {
    using Events = std::vector<Models::InAppEvents::VisibleInAppEvent>;
    try {
        const std::string token = co_await GetAccessTokenAsync();
        auto response = co_await client_->SendAsync(AuthorizedRequest(
            Runtime::HttpMethod::Get, apiUrlBuilder_->InAppEventsVisible(), token));
        if (!response->IsSuccessStatusCode()) co_return Events{};
        auto events = co_await ReadJsonAsync<Events>(response);
        // A JSON null becomes an empty list. Refusals and exceptions end the same way, so an empty
        // result can mean either no events or a failed query.
        co_return events ? std::move(*events) : Events{};
    } catch (...) {
        co_return Events{};
    }
}

Runtime::Task<std::optional<Models::InAppEvents::InAppEventContentDTO>>
AuthService::GetInAppEventContentAsync(std::string eventKey, std::optional<std::string> locale) {
    // The parameters are taken by value because the path is built after the first suspension, when
    // the caller's own strings may be gone.
    try {
        const std::string token = co_await GetAccessTokenAsync();
        auto response = co_await client_->SendAsync(AuthorizedRequest(
            Runtime::HttpMethod::Get, apiUrlBuilder_->InAppEventContent(eventKey, locale), token));
        if (!response->IsSuccessStatusCode()) co_return std::nullopt;
        co_return co_await ReadJsonAsync<Models::InAppEvents::InAppEventContentDTO>(response);
    } catch (...) {
        co_return std::nullopt;
    }
}

Runtime::Task<std::optional<Models::Contest::ContestEntryResultDTO>> AuthService::EnterContestAsync(
    std::string contestKey) {
    try {
        const std::string token = co_await GetAccessTokenAsync();
        auto request =
            AuthorizedRequest(WriteMethod(), apiUrlBuilder_->ContestEnter(contestKey), token);
        Models::Contest::ContestEnterRequest body;
        body.AppType = appType_;
        request->SetContent(Runtime::JsonContent::Create(body));
        auto response = co_await client_->SendAsync(request);
        if (!response->IsSuccessStatusCode()) co_return std::nullopt;
        auto result = co_await ReadJsonAsync<Models::Contest::ContestEntryResultDTO>(response);
        // Badges won by entering are announced through the same event as those from a sign-in, and
        // before the caller receives the result. An empty list raises nothing.
        if (result && !result->NewBadges.empty()) RaiseBadgesEarned(result->NewBadges);
        co_return result;
    } catch (...) {
        co_return std::nullopt;
    }
}

Runtime::Task<std::optional<Models::Contest::ContestStatusDTO>> AuthService::GetContestStatusAsync(
    std::string contestKey) {
    try {
        const std::string token = co_await GetAccessTokenAsync();
        auto response = co_await client_->SendAsync(AuthorizedRequest(
            Runtime::HttpMethod::Get, apiUrlBuilder_->ContestStatus(contestKey), token));
        if (!response->IsSuccessStatusCode()) co_return std::nullopt;
        // Here nullopt covers a JSON null, a refusal and an exception alike, so it means "status
        // unknown" and not "not entered".
        co_return co_await ReadJsonAsync<Models::Contest::ContestStatusDTO>(response);
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace Velmora::Shared::Services
