#pragma once

#include <span>
#include <string_view>

namespace Velmora::Shared::Services {

// One endpoint of the server API as both the client and tools/devserver see it.
//
// Template is the path relative to ApiBasePath that ApiUrlBuilder returns; "{name}" stands for a
// text value (RFC 3986-escaped) and "{name:int}" for a decimal integer. Some callers append more:
// AppendedByCaller is a further path part they add (the server's route is Template followed by
// it), Query names the query values they send, joined by '&'.
struct ApiRoute {
    std::string_view Operation;  // the IApiUrlBuilder operation that builds the path
    std::string_view Method;     // the HTTP method the endpoint accepts
    std::string_view Template;
    std::string_view AppendedByCaller = {};
    std::string_view Query = {};
};

// The one table of server paths. ApiUrlBuilder builds every path from these rows, and the dev
// server mounts its routes from the same rows, so the two cannot disagree.
class ApiRoutes {
public:
    static constexpr std::string_view BasePrefix = "api/";
    static constexpr std::string_view DefaultVersion = "v1";
    static constexpr char Separator = '/';

    // The HTTP method of the setting toggles and the contest entry (one method for all three).
    static constexpr std::string_view WriteMethod = "POST";

    static constexpr ApiRoute AuthLogin{"AuthLogin", "POST", "auth/login"};
    static constexpr ApiRoute AuthLoginWithImisRefreshToken{"AuthLoginWithImisRefreshToken", "POST",
                                                            "auth/imis-login"};
    static constexpr ApiRoute AuthDomainLogin{"AuthDomainLogin", "POST", "auth/domain-login"};
    static constexpr ApiRoute AuthCreateAccount{"AuthCreateAccount", "POST", "auth/create-account"};
    static constexpr ApiRoute AuthRefresh{"AuthRefresh", "POST", "auth/refresh"};
    static constexpr ApiRoute AuthRevoke{"AuthRevoke", "POST", "auth/revoke"};
    static constexpr ApiRoute AuthRequestAccountDeletion{"AuthRequestAccountDeletion", "POST",
                                                         "auth/request-account-deletion"};
    static constexpr ApiRoute GetChatSettings{"GetChatSettings", "GET", "chat/settings"};
    static constexpr ApiRoute UpdateChatSettings{"UpdateChatSettings", "POST",
                                                 "chat/settings/update"};
    static constexpr ApiRoute ChatSend{"ChatSend", "POST", "chat/send"};
    static constexpr ApiRoute ChatSuggestions{"ChatSuggestions", "POST", "chat/suggestions"};
    static constexpr ApiRoute ChatTrendingTopics{"ChatTrendingTopics", "GET",
                                                 "chat/trending-topics"};
    static constexpr ApiRoute ChatThreadHistory{
        "ChatThreadHistory", "GET", "chat/threads", {}, "offset&count"};
    // The chat appends "?threadId=" and the id.
    static constexpr ApiRoute ChatThreadMessages{
        "ChatThreadMessages", "GET", "chat/thread-messages", {}, "threadId"};
    static constexpr ApiRoute ChatRenameThread{"ChatRenameThread", "POST", "chat/threads/rename"};
    static constexpr ApiRoute ChatDeleteThread{"ChatDeleteThread", "POST", "chat/threads/delete",
                                               "/{threadId:int}"};
    static constexpr ApiRoute ChatSearchThreads{
        "ChatSearchThreads", "GET", "chat/threads/search", {}, "query&offset"};
    static constexpr ApiRoute ChatSubmitFeedback{"ChatSubmitFeedback", "POST", "chat/feedback"};
    static constexpr ApiRoute ChatShareCreate{"ChatShareCreate", "POST", "chat/share"};
    static constexpr ApiRoute ChatRefine{"ChatRefine", "POST", "chat/refine"};
    static constexpr ApiRoute ImageUpload{"ImageUpload", "POST", "images/upload"};
    static constexpr ApiRoute TranscriptionTranscribe{"TranscriptionTranscribe", "POST",
                                                      "transcription/transcribe"};
    // The updater appends "?platform=" and "&currentVersion=" with their values.
    static constexpr ApiRoute VersionCheck{
        "VersionCheck", "GET", "version/check", {}, "platform&currentVersion"};
    static constexpr ApiRoute TopicTrending{"TopicTrending", "GET", "topics/trending"};
    static constexpr ApiRoute ContentGetAllResources{"ContentGetAllResources", "GET",
                                                     "content/resources"};
    static constexpr ApiRoute ContentGetContent{
        "ContentGetContent", "GET", "content/document", {}, "Id&Page&Origin&ResourceVersionId"};
    static constexpr ApiRoute ContentGetContentForPage{"ContentGetContentForPage", "GET",
                                                       "content/page"};
    static constexpr ApiRoute ContentGetResourceExternalUrl{
        "ContentGetResourceExternalUrl", "GET", "content/external-url/{resourceId:int}"};
    static constexpr ApiRoute AgreementRequired{"AgreementRequired", "GET", "agreement/required"};
    // Callers rely on the fixed part before the id being 17 characters long.
    static constexpr ApiRoute AgreementAccept{"AgreementAccept", "POST",
                                              "agreement/accept/{agreementId:int}"};
    static constexpr ApiRoute AnnouncementLatest{"AnnouncementLatest", "GET",
                                                 "announcements/latest"};
    static constexpr ApiRoute AnnouncementMarkAllAsRead{"AnnouncementMarkAllAsRead", "POST",
                                                        "announcements/mark-all-read"};
    static constexpr ApiRoute AnalyticsDownloadClick{"AnalyticsDownloadClick", "POST",
                                                     "analytics/download-click"};
    static constexpr ApiRoute GamificationProfile{"GamificationProfile", "GET",
                                                  "gamification/profile"};
    static constexpr ApiRoute GamificationBadges{"GamificationBadges", "GET",
                                                 "gamification/badges"};
    static constexpr ApiRoute GamificationRetroactive{"GamificationRetroactive", "POST",
                                                      "gamification/retroactive"};
    static constexpr ApiRoute GamificationVisitProgressPage{"GamificationVisitProgressPage", "POST",
                                                            "gamification/visit-progress-page"};
    static constexpr ApiRoute GamificationEnabledSetting{"GamificationEnabledSetting", WriteMethod,
                                                         "settings/gamification-enabled"};
    static constexpr ApiRoute PersonaPromptingEnabledSetting{
        "PersonaPromptingEnabledSetting", WriteMethod, "settings/persona-prompting-enabled"};
    static constexpr ApiRoute EngagementTrack{"EngagementTrack", "POST", "engagement/track"};
    static constexpr ApiRoute ResponseTransform{"ResponseTransform", "POST",
                                                "responses/{messageId:int}/transform"};
    static constexpr ApiRoute FigureAnnotations{"FigureAnnotations", "GET",
                                                "figures/{figureId:int}/annotations"};
    static constexpr ApiRoute FigureAnnotationsByLocation{
        "FigureAnnotationsByLocation", "GET",
        "figures/by-location/{first:int}/{second:int}/annotations"};
    static constexpr ApiRoute DrugSummary{"DrugSummary", "GET", "drugs/{drugName}/summary"};
    static constexpr ApiRoute CommunityErrorReport{"CommunityErrorReport", "POST",
                                                   "community/error-report"};
    static constexpr ApiRoute CommunitySuggestResource{"CommunitySuggestResource", "POST",
                                                       "community/suggest-resource"};
    static constexpr ApiRoute CommunityShareUseCase{"CommunityShareUseCase", "POST",
                                                    "community/use-case"};
    static constexpr ApiRoute CommunityFeedback{"CommunityFeedback", "POST", "community/feedback"};
    static constexpr ApiRoute CommunityStakeholderFeedback{"CommunityStakeholderFeedback", "POST",
                                                           "community/stakeholder-feedback"};
    static constexpr ApiRoute DevicesRegister{"DevicesRegister", "POST", "devices/register"};
    static constexpr ApiRoute DevicesUnregister{"DevicesUnregister", "POST", "devices/unregister"};
    static constexpr ApiRoute DevicesToggleEnabled{"DevicesToggleEnabled", "POST",
                                                   "devices/toggle-enabled"};
    static constexpr ApiRoute DevicesState{"DevicesState", "GET", "devices/state"};
    static constexpr ApiRoute InAppEventsVisible{"InAppEventsVisible", "GET",
                                                 "in-app-events/visible"};
    // With a locale, "?locale=" and the escaped locale follow the template.
    static constexpr ApiRoute InAppEventContent{
        "InAppEventContent", "GET", "in-app-events/{eventKey}/content", {}, "locale"};
    static constexpr ApiRoute ContestEnter{"ContestEnter", WriteMethod,
                                           "contests/{contestKey}/enter"};
    static constexpr ApiRoute ContestStatus{"ContestStatus", "GET", "contests/{contestKey}/status"};

    // Every row above, in the order of IApiUrlBuilder. BuildEndpoint has no row: it builds paths
    // under the base from text the caller gives.
    static std::span<const ApiRoute> All();
};

}  // namespace Velmora::Shared::Services
