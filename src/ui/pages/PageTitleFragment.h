#pragma once

#include <string_view>

#include "components/RenderFragment.h"

namespace Velmora::Desktop::Components::Pages {

// The child content of a page-title component that writes one fixed text. A thin page makes it
// once and shares it between its instances.
Velmora::Components::RenderFragment PageTitleFragment(std::string_view text);

// Writes the page-title component with `title` as its child content.
void RenderPageTitle(Velmora::Components::RenderTreeBuilder& b,
                     const Velmora::Components::RenderFragment& title);

}  // namespace Velmora::Desktop::Components::Pages
