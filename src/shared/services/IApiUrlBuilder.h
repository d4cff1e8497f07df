/*
 * Gives services one place to ask where a request goes, so that no endpoint text is spelled out in
 * the code that sends it. A service holds the builder by shared pointer, calls one method per
 * request and passes the returned string to its HTTP client, as EngagementTrackingService does
 * when it posts a report. The interface declares no state and its path methods are const, so it
 * imposes no order of calls. A result is only a path: the HTTP method, body and token are up to
 * the caller.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Shared::Services {

// Relative paths of the server API endpoints, each beginning with ApiBasePath. Callers combine
// them with the base address of the HTTP client they send on. Text parameters are escaped here;
// callers pass them unescaped.
class IApiUrlBuilder {
public:
    virtual ~IApiUrlBuilder() = default;

    virtual std::string ApiBasePath() const = 0;

    virtual std::string AuthLogin() const = 0;
    virtual std::string AuthLoginWithImisRefreshToken() const = 0;
    virtual std::string AuthDomainLogin() const = 0;
    virtual std::string AuthCreateAccount() const = 0;
    // The refresh belongs on the plain client AuthService is given: the authenticated pipeline
    // renews tokens itself, so a refresh sent through it could ask for another one.
    virtual std::string AuthRefresh() const = 0;
    virtual std::string AuthRevoke() const = 0;
    virtual std::string AuthRequestAccountDeletion() const = 0;
    virtual std::string GetChatSettings() const = 0;
    virtual std::string UpdateChatSettings() const = 0;
    virtual std::string ChatSend() const = 0;
    virtual std::string ChatSuggestions() const = 0;
    virtual std::string ChatTrendingTopics() const = 0;
    // The thread endpoints take no thread id here, so the caller has to supply it with the
    // request.
    virtual std::string ChatThreadHistory() const = 0;
    virtual std::string ChatThreadMessages() const = 0;
    virtual std::string ChatRenameThread() const = 0;
    virtual std::string ChatDeleteThread() const = 0;
    virtual std::string ChatSearchThreads() const = 0;
    virtual std::string ChatSubmitFeedback() const = 0;
    virtual std::string ChatShareCreate() const = 0;
    virtual std::string ChatRefine() const = 0;
    virtual std::string ImageUpload() const = 0;
    virtual std::string TranscriptionTranscribe() const = 0;
    virtual std::string VersionCheck() const = 0;
    virtual std::string TopicTrending() const = 0;
    virtual std::string ContentGetAllResources() const = 0;
    virtual std::string ContentGetContent() const = 0;
    virtual std::string ContentGetContentForPage() const = 0;
    virtual std::string ContentGetResourceExternalUrl(int resourceId) const = 0;
    virtual std::string AgreementRequired() const = 0;
    virtual std::string AgreementAccept(int agreementId) const = 0;
    virtual std::string AnnouncementLatest() const = 0;
    virtual std::string AnnouncementMarkAllAsRead() const = 0;
    virtual std::string AnalyticsDownloadClick() const = 0;
    virtual std::string GamificationProfile() const = 0;
    virtual std::string GamificationBadges() const = 0;
    virtual std::string GamificationRetroactive() const = 0;
    virtual std::string GamificationVisitProgressPage() const = 0;
    // Takes no flag, so the path cannot tell on from off; ToggleSettingAsync in AuthService
    // likewise receives the path and the wanted value separately.
    virtual std::string GamificationEnabledSetting() const = 0;
    virtual std::string PersonaPromptingEnabledSetting() const = 0;
    // EngagementTrackingService calls this inside its try block, so an exception thrown while
    // building the path is swallowed like a failed send.
    virtual std::string EngagementTrack() const = 0;
    virtual std::string ResponseTransform(int messageId) const = 0;
    virtual std::string FigureAnnotations(int figureId) const = 0;
    // Both arguments are plain ints, so a swapped pair such as (7, 3) for (3, 7) still compiles;
    // keep the order equal in implementations and calls.
    virtual std::string FigureAnnotationsByLocation(int first, int second) const = 0;
    // Pass the raw name: "a/b" escaped beforehand to "a%2Fb" would have its percent sign escaped
    // again, giving "a%252Fb".
    virtual std::string DrugSummary(std::string_view drugName) const = 0;
    virtual std::string CommunityErrorReport() const = 0;
    virtual std::string CommunitySuggestResource() const = 0;
    virtual std::string CommunityShareUseCase() const = 0;
    virtual std::string CommunityFeedback() const = 0;
    virtual std::string CommunityStakeholderFeedback() const = 0;
    virtual std::string DevicesRegister() const = 0;
    virtual std::string DevicesUnregister() const = 0;
    virtual std::string DevicesToggleEnabled() const = 0;
    virtual std::string DevicesState() const = 0;
    virtual std::string InAppEventsVisible() const = 0;
    // Without a locale (nullopt or empty) the path carries none; a blank locale is sent.
    virtual std::string InAppEventContent(std::string_view eventKey,
                                          const std::optional<std::string>& locale) const = 0;
    // The key is viewed only during the call, as the result owns its text. EnterContestAsync takes
    // its key by value, which keeps the viewed text alive across suspensions.
    virtual std::string ContestEnter(std::string_view contestKey) const = 0;
    virtual std::string ContestStatus(std::string_view contestKey) const = 0;
    // ApiBasePath followed by the path without its leading separators; nothing is escaped.
    virtual std::string BuildEndpoint(std::string_view path) const = 0;
};

}  // namespace Velmora::Shared::Services
