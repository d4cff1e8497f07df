/*
 * Builds the markup that refers to one sprite icon, as a string or straight into a render tree.
 */
#include "ui/shell/components/Icon.h"

#include "components/RenderTreeBuilder.h"

namespace Velmora::UI::Shared::Components {

std::string Icon::Markup(IconName name, std::string_view extraClass) {
    std::string markup = R"(<svg class="icon)";
    // The separating space is added only along with an extra class.
    if (!extraClass.empty()) {
        markup += ' ';
        markup += extraClass;
    }
    markup += R"(" aria-hidden="true" focusable="false"><use href="#)";
    markup += Names::Assets::IconIdPrefix;
    markup += name.Value();
    markup += R"("></use></svg>)";
    return markup;
}

void Icon::Draw(Velmora::Components::RenderTreeBuilder& builder, IconName name,
                std::string_view extraClass, std::source_location location) {
    // Passes the caller's location on; without it, icons drawn from different places would all
    // share this call site.
    builder.Markup(Markup(name, extraClass), location);
}

}  // namespace Velmora::UI::Shared::Components
