/*
 * Draws the history and new-conversation buttons and passes their clicks straight to the owner's
 * callbacks, drawing itself again when the culture changes so that the labels follow the language.
 */
#include "ui/chat/ChatHeader.h"

#include "components/RenderTreeBuilder.h"
#include "ui/shell/components/Icon.h"

namespace Velmora::UI::Chat {

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// Both icons are built once at program start and shared by all headers, since their markup, unlike
// the labels, does not depend on the culture.
const std::string kHistoryIcon = Icon::Markup(Icons::History, "chat-header__icon");
const std::string kNewChatIcon = Icon::Markup(Icons::NewChat, "chat-header__icon");

}  // namespace

void ChatHeader::OnInitialized() {
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { (void)InvokeAsync([this] { StateHasChanged(); }); });
}

void ChatHeader::Dispose() {
    // Ends the handler that captures this; a culture change after disposal could otherwise reach a
    // component that is gone.
    cultureChanged_.Reset();
}

void ChatHeader::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Element("div", {{"class", "chat-header"}, {"data-scope", "chat-header"}}, [&] {
        b.Element("div", {{"class", "chat-header__buttons"}, {"role", "group"}}, [&] {
            b.Element("button", [&] {
                b.Attribute("type", "button");
                b.Attribute("class", "chat-header__button chat-header__history");
                b.OnClick(OnHistoryClick);
                b.Markup(kHistoryIcon);
                b.Text((*Loc)["Chat.History"]);
            });
            b.Element("button", [&] {
                b.Attribute("type", "button");
                b.Attribute("class", "chat-header__button chat-header__new");
                b.OnClick(OnNewChat);
                b.Markup(kNewChatIcon);
                b.Text((*Loc)["Chat.NewChat"]);
            });
        });
    });
}

}  // namespace Velmora::UI::Chat
