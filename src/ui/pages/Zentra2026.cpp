/*
 * Renders the annual meeting's title fragment, then the event page component, which does the rest.
 */
#include "ui/pages/Zentra2026.h"

#include "components/RenderTreeBuilder.h"
#include "ui/pages/PageTitleFragment.h"
#include "ui/pages/PageTitles.h"
#include "ui/pages/events/Zentra2026Page.h"

namespace Velmora::Desktop::Components::Pages {

void Zentra2026::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // Built on the first render, then reused by later renders of every instance.
    static const Velmora::Components::RenderFragment title =
        PageTitleFragment(PageTitles::AnnualMeeting);
    RenderPageTitle(b, title);
    b.Component<UI::Shared::Components::InAppEvents::Zentra2026::Zentra2026Page>();
}

}  // namespace Velmora::Desktop::Components::Pages
