/*
 * Takes calls from the page script and turns them into a usage record, an HTTP fetch or a move to
 * the document viewer. The reference that carries these calls is created and registered after the
 * first render and withdrawn on disposal. Fetching and opening report failure through their return
 * value, so no exception from them reaches the script. Opening a citation leaves its target in the
 * shared DataTransfer service and then navigates, so that state has to be complete and stored
 * before the route changes.
 */
#include "ui/chat/EngagementBridge.h"

#include "runtime/http/HttpClient.h"
#include "ui/answers/CitationRoute.h"
#include "ui/chat/Chat.h"
#include "ui/chat/ScriptBridgeRegistration.h"
#include "web/Names.h"

namespace Velmora::UI::Chat {

void EngagementBridge::DescribeInvokables(
    Velmora::Components::InvokableMethods<EngagementBridge>& methods) {
    // The script calls by these names, so a renamed method keeps working as long as its constant
    // stays the same.
    methods
        .Add(std::string(Names::CallbackMethods::TrackEngagement),
             &EngagementBridge::TrackEngagement)
        .Add(std::string(Names::CallbackMethods::FetchFigureAnnotations),
             &EngagementBridge::FetchFigureAnnotations)
        .Add(std::string(Names::CallbackMethods::OpenCitationInViewer),
             &EngagementBridge::OpenCitationInViewer);
}

Runtime::Task<> EngagementBridge::OnAfterRenderAsync(bool firstRender) {
    // Later renders must not register again: that would replace callbackReference_ while the page
    // still holds the earlier one.
    if (!firstRender) return Runtime::CompletedTask();
    return ScriptBridgeRegistration::RegisterAsync(
        *JS, *this, callbackReference_, Names::ScriptFunctions::RegisterEngagementBridge);
}

Runtime::Task<> EngagementBridge::DisposeAsync() {
    return ScriptBridgeRegistration::UnregisterAsync(
        *JS, callbackReference_, Names::ScriptFunctions::UnregisterEngagementBridge);
}

Runtime::Task<> EngagementBridge::TrackEngagement(std::string eventType,
                                                  std::optional<int> messageId,
                                                  std::optional<std::string> targetKey,
                                                  std::optional<std::string> payloadJson) {
    // The values go on unchecked and unchanged, and the service's task is returned as it is, so
    // its outcome is the caller's.
    return Engagement->TrackRawAsync(std::move(eventType), messageId, std::move(targetKey),
                                     std::move(payloadJson));
}

Runtime::Task<std::optional<std::string>> EngagementBridge::FetchFigureAnnotations(int first,
                                                                                   int second) {
    // Zero and negative numbers are answered without a request.
    if (first <= 0 || second <= 0) co_return std::nullopt;
    try {
        const auto client = HttpClientFactory->CreateClient(Chat::AuthClientName);
        const auto response =
            co_await client->GetAsync(ApiUrlBuilder->FigureAnnotationsByLocation(first, second));
        // An error status and an exception both end as nullopt, so the script cannot tell them
        // apart.
        if (!response->IsSuccessStatusCode()) co_return std::nullopt;
        co_return co_await response->Content()->ReadAsStringAsync();
    } catch (...) {
        co_return std::nullopt;
    }
}

Runtime::Task<bool> EngagementBridge::OpenCitationInViewer(int resourceId,
                                                           std::optional<int> resourceVersionId,
                                                           std::optional<int> pageNumber,
                                                           std::optional<std::string> quote,
                                                           std::optional<std::string> title) {
    if (resourceId <= 0) co_return false;
    try {
        using UI::Shared::Components::Chat::CitationRoute;
        // The phrase is computed once because the route and the hub must carry the same one.
        const auto phrase = CitationRoute::SearchPhrase(quote);
        // A version of 0 or less names no version.
        if (resourceVersionId && *resourceVersionId <= 0) resourceVersionId.reset();
        const std::string route =
            CitationRoute::Build(resourceId, pageNumber, phrase, resourceVersionId);
        auto& hub = *DataTransfer;
        // These fields describe one document together; changing the id without the others would
        // mix two documents.
        hub.OpenResourceId = resourceId;
        hub.OpenResourceTitle = title;
        hub.OpenResourcePageNumber = pageNumber;
        hub.OpenResourceSearchPhrase = phrase;
        // Cleared first, so that a document absent from the loaded list, or a list not loaded yet,
        // does not keep the previous document's cover.
        hub.OpenResourceCoverImageUrl.reset();
        if (hub.Resources) {
            for (const auto& resource : *hub.Resources) {
                if (resource.ResourceId == resourceId) {
                    hub.OpenResourceCoverImageUrl = resource.CoverImageUrl;
                    break;
                }
            }
        }
        // Stored before navigating, so the stored state already names this document when the route
        // changes.
        co_await hub.SaveToStorage();
        co_await JS->InvokeVoidAsync(Names::ScriptFunctions::HideChatBubble,
                                     Names::ElementIds::ChatBubblePanel);
        // Removed meanwhile: the member has gone on to another page, which stays.
        if (IsDisposed()) co_return false;
        Navigation->NavigateTo("/" + route);
        co_return true;
    } catch (...) {
        // False also covers a failure after the hub was filled, so it does not mean that the hub
        // is unchanged.
        co_return false;
    }
}

}  // namespace Velmora::UI::Chat
