/*
 * Keeps the routes sorted by precedence and finds the one for an address. Insert does the ordering
 * work once, so Match can take the first template that accepts the path segments.
 */
#include "components/routing/RouteTable.h"

#include <algorithm>

#include "components/routing/UriDecoding.h"

namespace Velmora::Components {

namespace {

// One slash at each end is ignored, so "/a/b/" gives "a" and "b", while "a//b" keeps an empty
// middle segment. Decoding follows the split, so an encoded slash does not start a new segment.
std::vector<std::string> SplitPath(std::string_view path) {
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.ends_with('/')) path.remove_suffix(1);
    std::vector<std::string> segments;
    if (path.empty()) return segments;
    while (true) {
        std::size_t slash = path.find('/');
        segments.push_back(UriDecoding::PercentDecode(path.substr(0, slash)));
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return segments;
}

}  // namespace

void RouteTable::Insert(std::shared_ptr<RouteEntry> entry) {
    for (const auto& existing : entries_) {
        if (RouteTemplate::AreEquivalent(existing->Template, entry->Template)) {
            throw std::invalid_argument("Routes '" + existing->Template.Text() + "' and '" +
                                        entry->Template.Text() + "' match the same addresses");
        }
    }
    // The upper bound places a route after those of equal precedence, so among these the one added
    // first is tried first.
    auto position = std::upper_bound(
        entries_.begin(), entries_.end(), entry,
        [](const std::shared_ptr<RouteEntry>& added, const std::shared_ptr<RouteEntry>& other) {
            return RouteTemplate::ComparePrecedence(added->Template, other->Template) < 0;
        });
    entries_.insert(position, std::move(entry));
}

std::optional<RouteData> RouteTable::Match(std::string_view baseRelativeAddress) const {
    // The fragment is cut before the query is sought, so a '?' after '#' is not taken for a query.
    std::string_view address = baseRelativeAddress.substr(0, baseRelativeAddress.find('#'));
    std::size_t question = address.find('?');
    std::string_view path = address.substr(0, question);
    std::string_view query =
        question == std::string_view::npos ? std::string_view() : address.substr(question + 1);

    std::vector<std::string> segments = SplitPath(path);
    for (const auto& entry : entries_) {
        if (auto values = entry->Template.Match(segments)) {
            return RouteData(entry, std::move(*values), QueryValues::Parse(query));
        }
    }
    return std::nullopt;
}

}  // namespace Velmora::Components
