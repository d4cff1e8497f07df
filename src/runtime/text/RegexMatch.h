#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Runtime {

// One capture of a match. Index and Length are byte offsets into the input (Utf16::UnitIndex
// converts them); a group that took no part in the match has Success false and an empty Value.
struct RegexGroup {
    bool Success = false;
    std::size_t Index = 0;
    std::size_t Length = 0;
    std::string Value;
};

// Group names of a pattern, each with the numbers of the groups that carry it.
using RegexGroupNames = std::map<std::string, std::vector<std::size_t>, std::less<>>;

// The result of one match: group 0 is the whole match, then the numbered groups. A match holds
// copies of its captured texts, so it stays valid after the input is gone.
class RegexMatch {
public:
    RegexMatch() = default;
    RegexMatch(std::vector<RegexGroup> groups, std::shared_ptr<const RegexGroupNames> names);

    bool Success() const { return Group(0).Success; }
    const std::string& Value() const { return Group(0).Value; }
    std::size_t Index() const { return Group(0).Index; }
    std::size_t Length() const { return Group(0).Length; }

    // Group 0 up to the pattern's last group; an unknown number or name gives a group that did
    // not succeed. Of several groups sharing a name, the first that took part is returned.
    const RegexGroup& Group(std::size_t number) const;
    const RegexGroup& Group(std::string_view name) const;
    std::size_t GroupCount() const { return groups_.size(); }

private:
    std::vector<RegexGroup> groups_;
    std::shared_ptr<const RegexGroupNames> names_;
};

}  // namespace Velmora::Runtime
