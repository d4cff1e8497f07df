/*
 * Tests texts for the field rules with plain searches: "a@b" passes as an address, while "@b",
 * "a@", "a@b@c" and a text with a line break fail.
 */
#include "components/forms/ValidationRules.h"

namespace Velmora::Components::Detail {

bool ValidationChecks::IsBlank(std::string_view text) {
    return Runtime::TextTrim::Trim(text).empty();
}

bool ValidationChecks::IsEmailAddress(std::string_view text) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return false;
    std::size_t at = text.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < text.size() && at == text.rfind('@');
}

}  // namespace Velmora::Components::Detail
