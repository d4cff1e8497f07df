#pragma once

#include <string>
#include <string_view>

#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Community {

// What the pages' dialogs share with the page's dialog script: the attribute that makes a
// control close its dialog, and the selector the show-dialog function takes.
class DialogMarkup {
public:
    static constexpr std::string_view DismissAttribute = Velmora::Names::Dialogs::DismissAttribute;
    static constexpr std::string_view DismissValue = Velmora::Names::Dialogs::DismissValue;
    static constexpr std::string_view Spinner =
        R"(<span class="spinner-border spinner-border-sm" aria-hidden="true"></span> )";

    static std::string Selector(std::string_view elementId) {
        return std::string(Velmora::Names::Dialogs::SelectorPrefix) + std::string(elementId);
    }
};

}  // namespace Velmora::UI::Shared::Components::Community
