/*
 * Declares the class that maps API operations to relative request paths, with one method per
 * operation behind the IApiUrlBuilder interface. The methods are const and return a new string by
 * value, and the version string fixed at construction is the sole state they share, so one call
 * has no effect on another and no order of calls is needed. Host, HTTP method and body are left to
 * the caller, which combines the path with its own client.
 */
#pragma once

#include <initializer_list>
#include <string>

#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiRoutes.h"
#include "shared/services/IApiUrlBuilder.h"

namespace Velmora::Shared::Services {

// The path table: every path is ApiBasePath ("api/" + version + "/") followed by the template of
// the endpoint's ApiRoutes row with its parameters filled in. Immutable after construction.
class ApiUrlBuilder final : public IApiUrlBuilder {
public:
    // Reads the version once; a null version means the built-in default, an empty one stays.
    explicit ApiUrlBuilder(const Models::Configuration::ApiConfiguration& configuration);

    // BuildEndpoint and the route methods both start from this text, so a change to it moves all
    // endpoints at once.
    std::string ApiBasePath() const override;

    // The methods without parameters return the same text on each call, as neither the routes nor
    // the version change during the object's life.
    std::string AuthLogin() const override;
    std::string AuthLoginWithImisRefreshToken() const override;
    std::string AuthDomainLogin() const override;
    std::string AuthCreateAccount() const override;
    std::string AuthRefresh() const override;
    std::string AuthRevoke() const override;
    std::string AuthRequestAccountDeletion() const override;
    std::string GetChatSettings() const override;
    std::string UpdateChatSettings() const override;
    std::string ChatSend() const override;
    std::string ChatSuggestions() const override;
    std::string ChatTrendingTopics() const override;
    std::string ChatThreadHistory() const override;
    std::string ChatThreadMessages() const override;
    std::string ChatRenameThread() const override;
    std::string ChatDeleteThread() const override;
    std::string ChatSearchThreads() const override;
    std::string ChatSubmitFeedback() const override;
    std::string ChatShareCreate() const override;
    std::string ChatRefine() const override;
    std::string ImageUpload() const override;
    std::string TranscriptionTranscribe() const override;
    std::string VersionCheck() const override;
    std::string TopicTrending() const override;
    std::string ContentGetAllResources() const override;
    std::string ContentGetContent() const override;
    std::string ContentGetContentForPage() const override;
    // The integer parameters are written in decimal without a range check; zero or a negative id
    // still produces a path, and judging it is left to the server.
    std::string ContentGetResourceExternalUrl(int resourceId) const override;
    std::string AgreementRequired() const override;
    std::string AgreementAccept(int agreementId) const override;
    std::string AnnouncementLatest() const override;
    std::string AnnouncementMarkAllAsRead() const override;
    std::string AnalyticsDownloadClick() const override;
    std::string GamificationProfile() const override;
    std::string GamificationBadges() const override;
    std::string GamificationRetroactive() const override;
    std::string GamificationVisitProgressPage() const override;
    std::string GamificationEnabledSetting() const override;
    std::string PersonaPromptingEnabledSetting() const override;
    std::string EngagementTrack() const override;
    std::string ResponseTransform(int messageId) const override;
    std::string FigureAnnotations(int figureId) const override;
    // The numbers fill the placeholders in argument order, so exchanging two different values
    // yields a different path.
    std::string FigureAnnotationsByLocation(int first, int second) const override;
    // Takes the raw name; the method escapes it, so a name escaped beforehand would be encoded
    // twice.
    std::string DrugSummary(std::string_view drugName) const override;
    std::string CommunityErrorReport() const override;
    std::string CommunitySuggestResource() const override;
    std::string CommunityShareUseCase() const override;
    std::string CommunityFeedback() const override;
    std::string CommunityStakeholderFeedback() const override;
    std::string DevicesRegister() const override;
    std::string DevicesUnregister() const override;
    std::string DevicesToggleEnabled() const override;
    std::string DevicesState() const override;
    std::string InAppEventsVisible() const override;
    // The locale is optional and travels as a query parameter, while the key is part of the path.
    // Both are expected unescaped.
    std::string InAppEventContent(std::string_view eventKey,
                                  const std::optional<std::string>& locale) const override;
    std::string ContestEnter(std::string_view contestKey) const override;
    std::string ContestStatus(std::string_view contestKey) const override;
    // For paths that have no route row of their own. Unlike the text parameters above, this path
    // is not escaped, since it may contain several segments.
    std::string BuildEndpoint(std::string_view path) const override;

private:
    // Fills the route's placeholders in order with the given (already encoded) values.
    std::string Build(const ApiRoute& route,
                      std::initializer_list<std::string_view> values = {}) const;

    // Inserted into the base path as it stands, without escaping, so it has to be valid path text
    // already.
    std::string version_;
};

}  // namespace Velmora::Shared::Services
