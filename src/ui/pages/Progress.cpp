/*
 * Renders a fixed page, the title followed by the badge showcase, and keeps no state of its own.
 */
#include "ui/pages/Progress.h"

#include "components/RenderTreeBuilder.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/PageTitleFragment.h"
#include "ui/pages/PageTitles.h"
#include "ui/pages/gamification/BadgeShowcase.h"

namespace Velmora::Desktop::Components::Pages {

void Progress::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // Static: the fragment is built on the first render and reused by later ones.
    static const Velmora::Components::RenderFragment title =
        PageTitleFragment(PageTitles::Progress);
    RenderPageTitle(b, title);
    b.Element("div", {{"class", PageContainer::PageClass}},
              [&] { b.Component<UI::Shared::Components::Gamification::BadgeShowcase>(); });
}

}  // namespace Velmora::Desktop::Components::Pages
