/*
 * Looks a tag name up in a fixed list by exact, case-sensitive comparison: "br" matches, while
 * "BR" and an empty name do not.
 */
#include "components/testing/HtmlElementKinds.h"

#include <algorithm>
#include <array>

namespace Velmora::Components::Testing {

bool IsVoidElement(std::string_view tag) {
    static constexpr std::array<std::string_view, 13> kVoid = {
        "area",  "base", "br",   "col",    "embed", "hr", "img",
        "input", "link", "meta", "source", "track", "wbr"};
    return std::find(kVoid.begin(), kVoid.end(), tag) != kVoid.end();
}

}  // namespace Velmora::Components::Testing
