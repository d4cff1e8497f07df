#include "ui/pages/PageTitleFragment.h"

#include <string>

#include "components/RenderTreeBuilder.h"

namespace Velmora::Desktop::Components::Pages {

Velmora::Components::RenderFragment PageTitleFragment(std::string_view text) {
    return [content = std::string(text)](Velmora::Components::RenderTreeBuilder& b) {
        b.Text(content);
    };
}

}  // namespace Velmora::Desktop::Components::Pages
