#include "ui/pages/Home.h"

#include "components/PageTitle.h"
#include "components/RenderTreeBuilder.h"
#include "ui/chat/Chat.h"
#include "ui/pages/PageTitleFragment.h"
#include "ui/pages/PageTitles.h"

namespace Velmora::Desktop::Components::Pages {

void Home::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    static const Velmora::Components::RenderFragment title = PageTitleFragment(PageTitles::Home);
    b.Component<Velmora::Components::PageTitle>(
        [&](Velmora::Components::PageTitle& pageTitle) { pageTitle.ChildContent = title; });
    // The list object itself, not a copy: the chat and the shared state see one conversation.
    b.Component<UI::Chat::Chat>([&](UI::Chat::Chat& chat) {
        chat.Messages = DataTransfer->Messages;
        chat.ShowSurvey = false;
    });
}

}  // namespace Velmora::Desktop::Components::Pages
