/*
 * Renders the annual meeting's title fragment, then the contest entry component, which carries out
 * the entry.
 */
#include "ui/pages/Zentra2026Enter.h"

#include "components/RenderTreeBuilder.h"
#include "ui/pages/PageTitleFragment.h"
#include "ui/pages/PageTitles.h"
#include "ui/pages/events/Zentra2026ContestEntry.h"

namespace Velmora::Desktop::Components::Pages {

void Zentra2026Enter::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // Built on the first render, then reused by later renders of every instance.
    static const Velmora::Components::RenderFragment title =
        PageTitleFragment(PageTitles::AnnualMeeting);
    RenderPageTitle(b, title);
    b.Component<UI::Shared::Components::InAppEvents::Zentra2026::Zentra2026ContestEntry>();
}

}  // namespace Velmora::Desktop::Components::Pages
