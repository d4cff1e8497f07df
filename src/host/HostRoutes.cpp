/*
 * Matches a base-relative address against a route by its first path segment alone; IsRoute leaves
 * the cutting to FirstSegment.
 */
#include "host/HostRoutes.h"

#include "runtime/text/TextCompare.h"

namespace Velmora::Host {

std::string_view HostRoutes::FirstSegment(std::string_view baseRelativePath) {
    // Cut before looking for slashes, so one inside the query never counts: "?a=/login" gives an
    // empty segment.
    auto path = baseRelativePath.substr(0, baseRelativePath.find_first_of("?#"));
    const auto start = path.find_first_not_of('/');
    if (start == std::string_view::npos) return {};
    path.remove_prefix(start);
    return path.substr(0, path.find('/'));
}

bool HostRoutes::IsRoute(std::string_view baseRelativePath, std::string_view route) {
    return Runtime::TextCompare::Equals(FirstSegment(baseRelativePath), route,
                                        Runtime::StringComparison::OrdinalIgnoreCase);
}

}  // namespace Velmora::Host
