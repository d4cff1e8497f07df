/*
 * Builds document titles for thin pages: one function makes the text fragment, the other places it
 * in a page-title component.
 */
#include "ui/pages/PageTitleFragment.h"

#include <string>

#include "components/PageTitle.h"
#include "components/RenderTreeBuilder.h"

namespace Velmora::Desktop::Components::Pages {

Velmora::Components::RenderFragment PageTitleFragment(std::string_view text) {
    // The fragment owns a copy of the text, as it may outlive the characters the view refers to.
    return [content = std::string(text)](Velmora::Components::RenderTreeBuilder& b) {
        b.Text(content);
    };
}

void RenderPageTitle(Velmora::Components::RenderTreeBuilder& b,
                     const Velmora::Components::RenderFragment& title) {
    b.Component<Velmora::Components::PageTitle>(
        [&](Velmora::Components::PageTitle& pageTitle) { pageTitle.ChildContent = title; });
}

}  // namespace Velmora::Desktop::Components::Pages
