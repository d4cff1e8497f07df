/*
 * Draws a floating button and a dialog panel that starts hidden and holds a Chat component. A
 * click calls the page script with the panel's element id, and the script shows or hides that
 * element, so no field here records whether the panel is open. The Chat is built along with the
 * panel, visible or not, on the message list taken from DataTransfer.
 */
#include "ui/chat/ChatBubble.h"

#include "components/RenderTreeBuilder.h"
#include "ui/chat/Chat.h"
#include "web/Names.h"

namespace Velmora::UI::Chat {

namespace {

constexpr std::string_view kIconSource = "/images/chat-bubble.svg";
constexpr std::string_view kPanelHeader =
    R"(<div class="chat-bubble__panel-header" aria-hidden="true"></div>)";

}  // namespace

Runtime::Task<> ChatBubble::ToggleChat() {
    co_await JS->InvokeVoidAsync(Names::ScriptFunctions::ToggleChatBubble,
                                 Names::ElementIds::ChatBubblePanel);
}

Runtime::Task<> ChatBubble::ShowChat() {
    co_await JS->InvokeVoidAsync(Names::ScriptFunctions::ShowChatBubble,
                                 Names::ElementIds::ChatBubblePanel);
}

Runtime::Task<> ChatBubble::HideChat() {
    co_await JS->InvokeVoidAsync(Names::ScriptFunctions::HideChatBubble,
                                 Names::ElementIds::ChatBubblePanel);
}

void ChatBubble::OnInitialized() {
    // The change may be raised outside the renderer's context, so the redraw is queued through
    // InvokeAsync; its task is dropped because nothing here waits for it.
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { (void)InvokeAsync([this] { StateHasChanged(); }); });
}

void ChatBubble::Dispose() {
    // The handler captures this, so the subscription has to end before the component is destroyed.
    cultureChanged_.Reset();
}

void ChatBubble::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Element("button", [&] {
        b.Attribute("type", "button");
        b.Attribute("class", "chat-bubble__button");
        b.Attribute("data-scope", "chat-bubble");
        b.Attribute("aria-label", std::string((*Loc)["ChatBubble.Label"]));
        b.OnClick([this] { return ToggleChat(); });
        b.Element("img", {{"src", kIconSource},
                          {"alt", std::string((*Loc)["ChatBubble.IconAlt"])},
                          {"data-scope", "chat-bubble"}});
    });
    b.Markup(R"(<span class="chat-bubble__separator" aria-hidden="true"></span>)");
    // The three script calls above pass this same id, so the element must keep it to be found.
    b.Element("div",
              {{"class", "chat-bubble__panel"},
               {"id", Names::ElementIds::ChatBubblePanel},
               {"role", "dialog"},
               {"aria-modal", "false"},
               {"hidden", true},
               {"data-scope", "chat-bubble"}},
              [&] {
                  b.Markup(kPanelHeader);
                  b.Element("div", {{"class", "chat-bubble__chat"}}, [&] {
                      b.Component<Chat>([&](Chat& chat) {
                          chat.Messages = DataTransfer->Messages;
                          chat.ShowSurvey = false;
                      });
                  });
              });
}

}  // namespace Velmora::UI::Chat
