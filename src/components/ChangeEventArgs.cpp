/*
 * Reads the value variant through get_if, so asking for the other alternative gives a fallback
 * instead of an exception.
 */
#include "components/ChangeEventArgs.h"

namespace Velmora::Components {

const std::string& ChangeEventArgs::Text() const {
    // Static, because the returned reference must outlive the call.
    static const std::string empty;
    const auto* text = std::get_if<std::string>(&Value);
    return text ? *text : empty;
}

bool ChangeEventArgs::Checked() const {
    const auto* checked = std::get_if<bool>(&Value);
    return checked && *checked;
}

}  // namespace Velmora::Components
