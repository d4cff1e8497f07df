#include "ui/chat/EngagementBridge.h"

#include <array>

#include "runtime/http/HttpClient.h"
#include "runtime/text/UriEscape.h"
#include "ui/chat/Chat.h"
#include "ui/chat/ScriptBridgeRegistration.h"
#include "web/Names.h"

namespace Velmora::UI::Chat {

namespace {

// Removed from both ends of a quote before it becomes a search phrase.
constexpr std::array<std::string_view, 8> kQuoteEnds{" ",      "\"",     "'",      "\u201C",
                                                     "\u201D", "\u2018", "\u2019", "\u2026"};
constexpr std::size_t kMaxPhraseLength = 200;
constexpr std::size_t kMinCutAtSpace = 50;

std::string TrimQuoteEnds(std::string text) {
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (const auto end : kQuoteEnds) {
            if (text.starts_with(end)) {
                text.erase(0, end.size());
                trimmed = true;
            }
            if (text.ends_with(end)) {
                text.erase(text.size() - end.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// At most 200 characters (whole UTF-8 sequences), cut back to the last space after position 50.
std::string CapPhrase(const std::string& text) {
    std::size_t characters = 0;
    std::size_t cut = 0;
    for (; cut < text.size(); ++cut) {
        if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80 &&
            characters++ == kMaxPhraseLength)
            break;
    }
    if (cut >= text.size()) return text;
    std::string capped = text.substr(0, cut);
    const auto space = capped.rfind(' ');
    if (space != std::string::npos && space > kMinCutAtSpace) capped.resize(space);
    return capped;
}

}  // namespace

void EngagementBridge::DescribeInvokables(
    Velmora::Components::InvokableMethods<EngagementBridge>& methods) {
    methods
        .Add(std::string(Names::CallbackMethods::TrackEngagement),
             &EngagementBridge::TrackEngagement)
        .Add(std::string(Names::CallbackMethods::FetchFigureAnnotations),
             &EngagementBridge::FetchFigureAnnotations)
        .Add(std::string(Names::CallbackMethods::OpenCitationInViewer),
             &EngagementBridge::OpenCitationInViewer);
}

Runtime::Task<> EngagementBridge::OnAfterRenderAsync(bool firstRender) {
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
    return Engagement->TrackRawAsync(std::move(eventType), messageId, std::move(targetKey),
                                     std::move(payloadJson));
}

Runtime::Task<std::optional<std::string>> EngagementBridge::FetchFigureAnnotations(int first,
                                                                                   int second) {
    if (first <= 0 || second <= 0) co_return std::nullopt;
    try {
        const auto client = HttpClientFactory->CreateClient(Chat::AuthClientName);
        const auto response =
            co_await client->GetAsync(ApiUrlBuilder->FigureAnnotationsByLocation(first, second));
        if (!response->IsSuccessStatusCode()) co_return std::nullopt;
        co_return co_await response->Content()->ReadAsStringAsync();
    } catch (...) {
        co_return std::nullopt;
    }
}

std::optional<std::string> EngagementBridge::SearchPhraseOf(
    const std::optional<std::string>& quote) {
    if (!quote) return std::nullopt;
    return CapPhrase(TrimQuoteEnds(*quote));
}

std::string EngagementBridge::ViewerRoute(int resourceId, std::optional<int> resourceVersionId,
                                          std::optional<int> pageNumber,
                                          const std::optional<std::string>& searchPhrase) {
    std::string route =
        std::string(Names::Routes::ViewResource) + "?Id=" + std::to_string(resourceId) +
        "&Page=" + (pageNumber ? std::to_string(*pageNumber) : std::string()) + "&Search=" +
        (searchPhrase ? Runtime::UriEscape::FormUrlEncode(*searchPhrase) : std::string());
    if (resourceVersionId && *resourceVersionId > 0)
        route += "&VersionId=" + std::to_string(*resourceVersionId);
    return route;
}

Runtime::Task<bool> EngagementBridge::OpenCitationInViewer(int resourceId,
                                                           std::optional<int> resourceVersionId,
                                                           std::optional<int> pageNumber,
                                                           std::optional<std::string> quote,
                                                           std::optional<std::string> title) {
    if (resourceId <= 0) co_return false;
    try {
        const auto phrase = SearchPhraseOf(quote);
        const std::string route = ViewerRoute(resourceId, resourceVersionId, pageNumber, phrase);
        auto& hub = *DataTransfer;
        hub.OpenResourceId = resourceId;
        hub.OpenResourceTitle = title;
        hub.OpenResourcePageNumber = pageNumber;
        hub.OpenResourceSearchPhrase = phrase;
        hub.OpenResourceCoverImageUrl.reset();
        if (hub.Resources) {
            for (const auto& resource : *hub.Resources) {
                if (resource.ResourceId == resourceId) {
                    hub.OpenResourceCoverImageUrl = resource.CoverImageUrl;
                    break;
                }
            }
        }
        co_await hub.SaveToStorage();
        co_await JS->InvokeVoidAsync(Names::ScriptFunctions::HideChatBubble,
                                     Names::ElementIds::ChatBubblePanel);
        Navigation->NavigateTo("/" + route);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

}  // namespace Velmora::UI::Chat
