#include "ui/shell/services/InAppReturnRoute.h"

#include <algorithm>

namespace Velmora::UI::Shared::Services {

bool InAppReturnRoute::IsInAppRoute(std::string_view address) {
    if (address.empty()) return false;
    // Control characters, spaces and backslashes are refused outright: browsers drop or
    // reinterpret them ("/\host" is read as "//host").
    bool hasUnsafeCharacter = std::any_of(address.begin(), address.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F || c == '\\';
    });
    if (hasUnsafeCharacter) return false;
    if (address.starts_with("//")) return false;
    // A colon before the first '/', '?' or '#' makes the address absolute ("https:", "data:").
    std::size_t pathEnd = address.find_first_of("/?#");
    return address.substr(0, pathEnd).find(':') == std::string_view::npos;
}

}  // namespace Velmora::UI::Shared::Services
