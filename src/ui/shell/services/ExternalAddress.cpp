/*
 * Decides whether an address may go to the system browser, by checking its scheme, its authority
 * part and its characters.
 */
#include "ui/shell/services/ExternalAddress.h"

#include <algorithm>

#include "runtime/text/TextCompare.h"

namespace Velmora::UI::Shared::Services {

bool ExternalAddress::IsOpenable(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (!Runtime::TextCompare::StartsWith(address, scheme,
                                          Runtime::StringComparison::OrdinalIgnoreCase)) {
        return false;
    }
    const std::string_view rest = address.substr(scheme.size());
    // Stops at the first "/", "?" or "#", so "user@host/a" is refused while an "@" in the path, as
    // in "host/@a", is allowed.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const bool controlOrSpace = std::any_of(address.begin(), address.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
    });
    return !authority.empty() && authority.find('@') == std::string_view::npos && !controlOrSpace;
}

}  // namespace Velmora::UI::Shared::Services
