#include "host/components/layout/LoginLayout.h"

#include "components/RenderTreeBuilder.h"
#include "host/components/layout/MainLayout.h"

namespace Velmora::Desktop::Components::Layout {

void LoginLayout::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Element("div", {{"class", MainLayout::PageClass}},
              [&] { b.Element("main", [&] { b.Element("article", [&] { b.Content(Body); }); }); });
}

}  // namespace Velmora::Desktop::Components::Layout
