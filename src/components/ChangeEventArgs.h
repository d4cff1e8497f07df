#pragma once

#include <string>
#include <variant>
#include <vector>

#include "components/BrowserFileInfo.h"
#include "components/EventArgs.h"

namespace Velmora::Components {

// Arguments of input and change events: the element's new value, a bool for check boxes and
// radio buttons, the text otherwise; `Files` lists the files of a file input.
struct ChangeEventArgs : EventArgs {
    std::variant<std::string, bool> Value;
    std::vector<BrowserFileInfo> Files;

    const std::string& Text() const;  // the text value, or an empty text for a bool
    bool Checked() const;             // the bool value, or false for a text
};

}  // namespace Velmora::Components
