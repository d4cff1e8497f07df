/*
 * Draws one source of an answer as a loading notice, a plain external notice or a link, and opens
 * the source when the link is clicked. NavigateToViewer stores the target in the shared
 * DataTransfer object, saves it, hides the chat panel and then navigates. The loading flag decides
 * what is drawn meanwhile, and a change of culture triggers a new render.
 */
#include "ui/answers/ChatCitation.h"

#include "ui/answers/CitationList.h"
#include "ui/answers/CitationRoute.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/payloads/CitationOpenPayload.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

const std::string LinkIcon = Icon::Markup(Icons::Document, "chat-citation__icon");
constexpr std::string_view Separator =
    R"(<span class="chat-citation__separator" aria-hidden="true"></span>)";
constexpr std::string_view ExternalLabel = R"(<strong>Opens outside the app</strong>)";

}  // namespace

// The callback holds a plain pointer to this component, so the subscription must not outlast it.
// Dispose overwrites the stored subscription for that reason.
void ChatCitation::OnInitialized() {
    cultureChanged_ =
        LocalizationService->OnCultureChanged().Subscribe([this] { HandleCultureChanged(); });
}

void ChatCitation::Dispose() {
    cultureChanged_ = {};
}

// The task is discarded because this callback returns nothing to wait on.
void ChatCitation::HandleCultureChanged() {
    (void)InvokeAsync([this] { StateHasChanged(); });
}

// Returns the task so that NavigateToViewer can wait for the render request before it goes on.
Runtime::Task<> ChatCitation::RenderNow() {
    return InvokeAsync([this] { StateHasChanged(); });
}

void ChatCitation::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // Checked first, so the loading notice wins over the external form and over the link.
    if (IsLoading) {
        b.Element(
            "div",
            {{"data-scope", "chat-citation"}, {"class", "chat-citation chat-citation--loading"}},
            [&] {
                b.Element("span", {{"class", "chat-citation__spinner"}, {"aria-hidden", "true"}});
                b.Element("p", {{"class", "chat-citation__loading"}},
                          (*Loc)["Answers.OpeningSource"]);
            });
        return;
    }
    // This form has no click handler, so NavigateToViewer cannot be started from it.
    if (IsExternalRedirect) {
        b.Element(
            "div",
            {{"data-scope", "chat-citation"}, {"class", "chat-citation chat-citation--external"}},
            [&] {
                b.Markup(LinkIcon);
                b.Element("div", {{"class", "chat-citation__text"}}, [&] {
                    b.Markup(ExternalLabel);
                    b.Element("span", {{"class", "chat-citation__title"}}, Title);
                });
            });
        return;
    }
    b.Element("a", {{"data-scope", "chat-citation"}, {"class", "chat-citation"}, {"href", "#"}},
              [&] {
                  // The default action is suppressed because following "#" would change the
                  // address fragment and could scroll the page to the top.
                  b.OnClick([this] { return NavigateToViewer(); },
                            Velmora::Components::EventFlags::PreventDefault);
                  b.Markup(LinkIcon);
                  b.Element("span", {{"class", "chat-citation__text"}}, [&] {
                      b.Element("span", {{"class", "chat-citation__title"}},
                                CitationList::NumberPrefix(Number) + Title);
                      b.Markup(Separator);
                      b.Element("span", {{"class", "chat-citation__quote"}}, Quote.value_or(""));
                  });
              });
}

// Gives nullopt without an id, without a resource list or without a match. The first resource with
// the id decides, even if it has no cover image.
std::optional<std::string> ChatCitation::CoverImageOf(std::optional<int> resourceId) const {
    const auto& resources = DataTransfer->Resources;
    if (!resourceId || !resources) return std::nullopt;
    for (const auto& resource : *resources)
        if (resource.ResourceId == *resourceId) return resource.CoverImageUrl;
    return std::nullopt;
}

// Catches nothing: a failed save, script call or navigation ends here with the spinner showing.
Runtime::Task<> ChatCitation::NavigateToViewer() {
    // The loading form replaces the link and its click handler, which keeps a second click from
    // starting the same steps once it is drawn.
    IsLoading = true;
    co_await RenderNow();

    (void)Engagement->TrackAsync(std::string(CitationRoute::EventType), MessageId,
                                 CitationRoute::TargetKey(ResourceId, PageNumber),
                                 Payloads::CitationOpenPayload{Number});

    // The phrase is computed once and goes into both the route and DataTransfer, so the two agree.
    // The route is fixed before the save and the script call, so a parameter that changes during
    // those waits does not alter the target.
    const auto phrase = CitationRoute::SearchPhrase(Quote);
    const std::string route =
        CitationRoute::Build(ResourceId, PageNumber, phrase, ResourceVersionId);

    // These fields have to be filled before SaveToStorage, which would otherwise store the
    // previous target.
    DataTransfer->OpenResourceId = ResourceId;
    DataTransfer->OpenResourceTitle = Title;
    DataTransfer->OpenResourcePageNumber = PageNumber;
    DataTransfer->OpenResourceSearchPhrase = phrase;
    DataTransfer->OpenResourceCoverImageUrl = CoverImageOf(ResourceId);
    // Awaited so that the save has ended before navigation starts.
    co_await DataTransfer->SaveToStorage();

    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::HideChatBubble,
                                 Velmora::Names::ElementIds::ChatBubblePanel);

    // Reset and drawn before navigating, so a citation that stays on the page shows its link again
    // and not the spinner.
    IsLoading = false;
    co_await RenderNow();
    Navigation->NavigateTo(route);
}

}  // namespace Velmora::UI::Shared::Components::Chat
