#include "ui/chat/ChatHeader.h"

#include "components/RenderTreeBuilder.h"

namespace Velmora::UI::Chat {

namespace {

constexpr std::string_view kHistoryIcon =
    R"(<svg class="chat-header__icon" viewBox="0 0 24 24" aria-hidden="true"><path d="M12 8v5l3 2M4 12a8 8 0 1 0 2.3-5.7L4 8.6M4 4v4.6h4.6"/></svg>)";
constexpr std::string_view kNewChatIcon =
    R"(<svg class="chat-header__icon" viewBox="0 0 24 24" aria-hidden="true"><path d="M12 5v14M5 12h14"/></svg>)";

}  // namespace

void ChatHeader::OnInitialized() {
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { (void)InvokeAsync([this] { StateHasChanged(); }); });
}

void ChatHeader::Dispose() {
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
