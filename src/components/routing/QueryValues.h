#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Components {

// The name=value pairs of an address's query, decoded ('+' is a space). Names are matched
// ignoring ASCII case; a name given twice yields its first value.
class QueryValues {
public:
    QueryValues() = default;
    // `query` without its leading '?'.
    static QueryValues Parse(std::string_view query);

    std::optional<std::string> Find(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace Velmora::Components
