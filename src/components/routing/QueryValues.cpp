/*
 * Splits a query into decoded name and value pairs, kept in address order, and looks them up with
 * a linear scan.
 */
#include "components/routing/QueryValues.h"

#include "components/routing/UriDecoding.h"
#include "runtime/text/TextCompare.h"

namespace Velmora::Components {

QueryValues QueryValues::Parse(std::string_view query) {
    QueryValues values;
    while (!query.empty()) {
        std::size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        // Only the first '=' separates, and splitting precedes decoding, so an encoded '&' or '='
        // stays inside its value. "a=1&&b=x=y&c" gives a="1", b="x=y" and c="".
        std::size_t equals = pair.find('=');
        std::string_view name = pair.substr(0, equals);
        std::string_view value =
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        values.pairs_.emplace_back(UriDecoding::PercentDecode(name, true),
                                   UriDecoding::PercentDecode(value, true));
    }
    return values;
}

std::optional<std::string> QueryValues::Find(std::string_view name) const {
    for (const auto& [key, value] : pairs_) {
        if (Runtime::TextCompare::Equals(key, name, Runtime::StringComparison::OrdinalIgnoreCase)) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace Velmora::Components
