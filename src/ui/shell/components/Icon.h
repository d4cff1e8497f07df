#pragma once

#include <algorithm>
#include <source_location>
#include <string>
#include <string_view>

#include "web/Names.h"

namespace Velmora::Components {
class RenderTreeBuilder;
}

namespace Velmora::UI::Shared::Components {

// The name of one icon of the page's sprite: a value of the names table's Icons group
// (web/names.json), written as its constant (Velmora::Names::Icons::Close). The check runs while
// compiling: a name the table does not hold does not build.
class IconName {
public:
    consteval IconName(std::string_view name)
        : name_(name) {  // NOLINT(google-explicit-constructor)
        if (std::find(Names::Icons::All.begin(), Names::Icons::All.end(), name) ==
            Names::Icons::All.end()) {
            throw "not an icon of the names table (web/names.json, group Icons)";
        }
    }

    constexpr std::string_view Value() const { return name_; }

private:
    std::string_view name_;
};

// Draws an icon of the sprite the host page carries (Names::Assets::IconSprite, written in at
// build time), as
//   <svg class="icon" aria-hidden="true" focusable="false"><use href="#icon-x"></use></svg>
// It is decoration: a button that shows only an icon carries its name in aria-label or title.
class Icon {
public:
    // The icon's markup; `extraClass` is added to the class list ("icon--large",
    // "icon--directional" for arrows that follow the text direction).
    static std::string Markup(IconName name, std::string_view extraClass = {});

    // Emits the icon into the tree being built, at the caller's place in the source (the tree is
    // compared call site by call site).
    static void Draw(Velmora::Components::RenderTreeBuilder& builder, IconName name,
                     std::string_view extraClass = {},
                     std::source_location location = std::source_location::current());
};

}  // namespace Velmora::UI::Shared::Components
