/*
 * Cuts a pack into path and content views without copying, consuming one shared `rest` view from
 * the front until it is empty.
 */
#include "web/PagePack.h"

#include <charconv>
#include <stdexcept>

namespace Velmora::Web {

namespace {

// Returns the text before the next NUL and moves `rest` past that NUL.
std::string_view TakeField(std::string_view& rest) {
    const auto end = rest.find('\0');
    if (end == std::string_view::npos) throw std::invalid_argument("the page pack is cut short");
    const auto field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return field;
}

}  // namespace

std::vector<PagePack::File> PagePack::Parse(std::string_view pack) {
    std::vector<File> files;
    std::string_view rest = pack;
    while (!rest.empty()) {
        const auto path = TakeField(rest);
        const auto sizeText = TakeField(rest);
        std::size_t size = 0;
        const auto [end, error] =
            std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
        // The end check rejects trailing characters such as "12x", and the size check keeps the
        // content within the pack. Since content is taken by count, it may itself hold NULs:
        // "/a\0", "3\0", "xyz" gives "/a" with three bytes.
        if (path.empty() || path.front() != '/' || error != std::errc() ||
            end != sizeText.data() + sizeText.size() || size > rest.size()) {
            throw std::invalid_argument("the page pack is malformed");
        }
        files.emplace_back(path, rest.substr(0, size));
        rest.remove_prefix(size);
    }
    return files;
}

}  // namespace Velmora::Web
