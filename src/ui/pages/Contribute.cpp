/*
 * Renders the contribution hub under a fixed document title, inside the container shared by thin
 * pages.
 */
#include "ui/pages/Contribute.h"

#include "components/RenderTreeBuilder.h"
#include "ui/community/ContributeHub.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/PageTitleFragment.h"
#include "ui/pages/PageTitles.h"

namespace Velmora::Desktop::Components::Pages {

void Contribute::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // Built at the first render and shared by later ones, which works because the text never
    // depends on the instance.
    static const Velmora::Components::RenderFragment title =
        PageTitleFragment(PageTitles::Contribute);
    RenderPageTitle(b, title);
    b.Element("div", {{"class", PageContainer::PageClass}},
              [&] { b.Component<UI::Shared::Components::Community::ContributeHub>(); });
}

}  // namespace Velmora::Desktop::Components::Pages
