/*
 * Turns a route row and its parameter values into a relative request path. Methods without
 * parameters hand their ApiRoutes row straight to Build; those with route parameters first turn
 * them into text, numbers through Decimal and strings through Escape or EscapeSegment. Build
 * starts from ApiBasePath and copies the template, swapping placeholders for values in order. It
 * inserts values as they are, so encoding has to happen before the call. InAppEventContent appends
 * a query afterwards, and BuildEndpoint bypasses the route table and joins a caller's path to the
 * base.
 */
#include "shared/services/ApiUrlBuilder.h"

#include <stdexcept>

#include "runtime/text/UriEscape.h"

namespace Velmora::Shared::Services {
namespace {

// Used for whole values, not for finished paths: escaping a joined path would also encode the
// separators that divide its segments.
std::string Escape(std::string_view text) {
    return Runtime::UriEscape::EscapeDataString(text);
}

// A path segment of dots only would be read as "this folder" or "the folder above" and change
// which path is asked for; its dots are escaped too.
std::string EscapeSegment(std::string_view text) {
    // The test asks whether there is no character other than a dot. So ".." becomes "%2E%2E",
    // while "a.b" goes through the ordinary escaping below. The empty text is excluded first,
    // because find_first_not_of returns npos for it as well.
    if (!text.empty() && text.find_first_not_of('.') == std::string_view::npos) {
        std::string escaped;
        for (std::size_t i = 0; i < text.size(); ++i) escaped += "%2E";
        return escaped;
    }
    return Escape(text);
}

// Yields digits with a leading minus for negative numbers, for example 42 gives "42" and -7 gives
// "-7". None of these characters needs escaping in a path, so callers pass the result to Build
// directly.
std::string Decimal(int value) {
    return std::to_string(value);
}

}  // namespace

// value_or yields a copy, so the builder keeps no reference to the configuration and later changes
// to it do not alter the paths.
ApiUrlBuilder::ApiUrlBuilder(const Models::Configuration::ApiConfiguration& configuration)
    : version_(configuration.Version.value_or(std::string(ApiRoutes::DefaultVersion))) {}

// The result ends with the separator, so route templates and the text added by BuildEndpoint are
// appended without one of their own.
std::string ApiUrlBuilder::ApiBasePath() const {
    std::string path(ApiRoutes::BasePrefix);
    path += version_;
    path += ApiRoutes::Separator;
    return path;
}

// Walks the template from left to right, copying literal text and replacing a placeholder with the
// next value. The name between the braces is not looked at; only the order counts. With the
// template "a/{x}/b/{y}" and the values "1" and "2", the base path is followed by "a/1/b/2".
// Values left over once the placeholders are filled are ignored.
std::string ApiUrlBuilder::Build(const ApiRoute& route,
                                 std::initializer_list<std::string_view> values) const {
    std::string path = ApiBasePath();
    const std::string_view text = route.Template;
    auto value = values.begin();
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t open = text.find('{', position);
        // Without a further brace, open is npos and the count becomes very large; substr cuts it
        // to the rest of the template. This line must therefore run before the break, or the text
        // after the last placeholder would be lost.
        path += text.substr(position, open - position);
        if (open == std::string_view::npos) break;
        // A missing value is a programming error in the calling method, not bad input, hence
        // logic_error. Without the check the next line would read past the end of the list.
        if (value == values.end()) throw std::logic_error("Too few values for an API route.");
        path += *value++;
        // Continues just behind the closing brace, so the placeholder's name does not reach the
        // path.
        position = text.find('}', open) + 1;
    }
    return path;
}

std::string ApiUrlBuilder::AuthLogin() const {
    return Build(ApiRoutes::AuthLogin);
}

std::string ApiUrlBuilder::AuthLoginWithImisRefreshToken() const {
    return Build(ApiRoutes::AuthLoginWithImisRefreshToken);
}

std::string ApiUrlBuilder::AuthDomainLogin() const {
    return Build(ApiRoutes::AuthDomainLogin);
}

std::string ApiUrlBuilder::AuthCreateAccount() const {
    return Build(ApiRoutes::AuthCreateAccount);
}

std::string ApiUrlBuilder::AuthRefresh() const {
    return Build(ApiRoutes::AuthRefresh);
}

std::string ApiUrlBuilder::AuthRevoke() const {
    return Build(ApiRoutes::AuthRevoke);
}

std::string ApiUrlBuilder::AuthRequestAccountDeletion() const {
    return Build(ApiRoutes::AuthRequestAccountDeletion);
}

std::string ApiUrlBuilder::GetChatSettings() const {
    return Build(ApiRoutes::GetChatSettings);
}

std::string ApiUrlBuilder::UpdateChatSettings() const {
    return Build(ApiRoutes::UpdateChatSettings);
}

std::string ApiUrlBuilder::ChatSend() const {
    return Build(ApiRoutes::ChatSend);
}

std::string ApiUrlBuilder::ChatSuggestions() const {
    return Build(ApiRoutes::ChatSuggestions);
}

std::string ApiUrlBuilder::ChatTrendingTopics() const {
    return Build(ApiRoutes::ChatTrendingTopics);
}

std::string ApiUrlBuilder::ChatThreadHistory() const {
    return Build(ApiRoutes::ChatThreadHistory);
}

std::string ApiUrlBuilder::ChatThreadMessages() const {
    return Build(ApiRoutes::ChatThreadMessages);
}

std::string ApiUrlBuilder::ChatRenameThread() const {
    return Build(ApiRoutes::ChatRenameThread);
}

std::string ApiUrlBuilder::ChatDeleteThread() const {
    return Build(ApiRoutes::ChatDeleteThread);
}

std::string ApiUrlBuilder::ChatSearchThreads() const {
    return Build(ApiRoutes::ChatSearchThreads);
}

std::string ApiUrlBuilder::ChatSubmitFeedback() const {
    return Build(ApiRoutes::ChatSubmitFeedback);
}

std::string ApiUrlBuilder::ChatShareCreate() const {
    return Build(ApiRoutes::ChatShareCreate);
}

std::string ApiUrlBuilder::ChatRefine() const {
    return Build(ApiRoutes::ChatRefine);
}

std::string ApiUrlBuilder::ImageUpload() const {
    return Build(ApiRoutes::ImageUpload);
}

std::string ApiUrlBuilder::TranscriptionTranscribe() const {
    return Build(ApiRoutes::TranscriptionTranscribe);
}

std::string ApiUrlBuilder::VersionCheck() const {
    return Build(ApiRoutes::VersionCheck);
}

std::string ApiUrlBuilder::TopicTrending() const {
    return Build(ApiRoutes::TopicTrending);
}

std::string ApiUrlBuilder::ContentGetAllResources() const {
    return Build(ApiRoutes::ContentGetAllResources);
}

std::string ApiUrlBuilder::ContentGetContent() const {
    return Build(ApiRoutes::ContentGetContent);
}

std::string ApiUrlBuilder::ContentGetContentForPage() const {
    return Build(ApiRoutes::ContentGetContentForPage);
}

std::string ApiUrlBuilder::AgreementRequired() const {
    return Build(ApiRoutes::AgreementRequired);
}

std::string ApiUrlBuilder::AnnouncementLatest() const {
    return Build(ApiRoutes::AnnouncementLatest);
}

std::string ApiUrlBuilder::AnnouncementMarkAllAsRead() const {
    return Build(ApiRoutes::AnnouncementMarkAllAsRead);
}

std::string ApiUrlBuilder::AnalyticsDownloadClick() const {
    return Build(ApiRoutes::AnalyticsDownloadClick);
}

std::string ApiUrlBuilder::GamificationProfile() const {
    return Build(ApiRoutes::GamificationProfile);
}

std::string ApiUrlBuilder::GamificationBadges() const {
    return Build(ApiRoutes::GamificationBadges);
}

std::string ApiUrlBuilder::GamificationRetroactive() const {
    return Build(ApiRoutes::GamificationRetroactive);
}

std::string ApiUrlBuilder::GamificationVisitProgressPage() const {
    return Build(ApiRoutes::GamificationVisitProgressPage);
}

std::string ApiUrlBuilder::GamificationEnabledSetting() const {
    return Build(ApiRoutes::GamificationEnabledSetting);
}

std::string ApiUrlBuilder::PersonaPromptingEnabledSetting() const {
    return Build(ApiRoutes::PersonaPromptingEnabledSetting);
}

std::string ApiUrlBuilder::EngagementTrack() const {
    return Build(ApiRoutes::EngagementTrack);
}

std::string ApiUrlBuilder::CommunityErrorReport() const {
    return Build(ApiRoutes::CommunityErrorReport);
}

std::string ApiUrlBuilder::CommunitySuggestResource() const {
    return Build(ApiRoutes::CommunitySuggestResource);
}

std::string ApiUrlBuilder::CommunityShareUseCase() const {
    return Build(ApiRoutes::CommunityShareUseCase);
}

std::string ApiUrlBuilder::CommunityFeedback() const {
    return Build(ApiRoutes::CommunityFeedback);
}

std::string ApiUrlBuilder::CommunityStakeholderFeedback() const {
    return Build(ApiRoutes::CommunityStakeholderFeedback);
}

std::string ApiUrlBuilder::DevicesRegister() const {
    return Build(ApiRoutes::DevicesRegister);
}

std::string ApiUrlBuilder::DevicesUnregister() const {
    return Build(ApiRoutes::DevicesUnregister);
}

std::string ApiUrlBuilder::DevicesToggleEnabled() const {
    return Build(ApiRoutes::DevicesToggleEnabled);
}

std::string ApiUrlBuilder::DevicesState() const {
    return Build(ApiRoutes::DevicesState);
}

std::string ApiUrlBuilder::InAppEventsVisible() const {
    return Build(ApiRoutes::InAppEventsVisible);
}

std::string ApiUrlBuilder::ContentGetResourceExternalUrl(int resourceId) const {
    // The list holds views of temporary strings. They live until the end of this full expression,
    // which is long enough because Build copies them into its result; storing the list for later
    // use would leave the views dangling.
    return Build(ApiRoutes::ContentGetResourceExternalUrl, {Decimal(resourceId)});
}

std::string ApiUrlBuilder::AgreementAccept(int agreementId) const {
    return Build(ApiRoutes::AgreementAccept, {Decimal(agreementId)});
}

std::string ApiUrlBuilder::ResponseTransform(int messageId) const {
    return Build(ApiRoutes::ResponseTransform, {Decimal(messageId)});
}

std::string ApiUrlBuilder::FigureAnnotations(int figureId) const {
    return Build(ApiRoutes::FigureAnnotations, {Decimal(figureId)});
}

std::string ApiUrlBuilder::FigureAnnotationsByLocation(int first, int second) const {
    return Build(ApiRoutes::FigureAnnotationsByLocation, {Decimal(first), Decimal(second)});
}

std::string ApiUrlBuilder::DrugSummary(std::string_view drugName) const {
    // A drug name of dots only, such as "..", stays a single segment here instead of being
    // resolved as a step up in the path.
    return Build(ApiRoutes::DrugSummary, {EscapeSegment(drugName)});
}

std::string ApiUrlBuilder::InAppEventContent(std::string_view eventKey,
                                             const std::optional<std::string>& locale) const {
    std::string path = Build(ApiRoutes::InAppEventContent, {Escape(eventKey)});
    // A null and an empty locale are treated alike: the path is returned without a question mark
    // or a query name.
    if (locale.has_value() && !locale->empty()) {
        path += '?';
        path += ApiRoutes::InAppEventContent.Query;
        path += '=';
        // The locale is escaped on its own, after the "?" and "=" are in place, so that those two
        // keep their meaning as delimiters.
        path += Escape(*locale);
    }
    return path;
}

std::string ApiUrlBuilder::ContestEnter(std::string_view contestKey) const {
    return Build(ApiRoutes::ContestEnter, {Escape(contestKey)});
}

std::string ApiUrlBuilder::ContestStatus(std::string_view contestKey) const {
    return Build(ApiRoutes::ContestStatus, {Escape(contestKey)});
}

// Leading separators are dropped because the base path already ends with one: "/x/y" and "x/y"
// give the same result. An empty path, or one of separators only, gives the base path alone; that
// case is tested first since substr with npos would throw. The rest is appended unchanged, so the
// caller must have escaped it.
std::string ApiUrlBuilder::BuildEndpoint(std::string_view path) const {
    const std::size_t start = path.find_first_not_of(ApiRoutes::Separator);
    return ApiBasePath() + std::string(start == std::string_view::npos ? "" : path.substr(start));
}

}  // namespace Velmora::Shared::Services
