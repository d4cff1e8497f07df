/*
 * Keeps the merged entries in one sorted map under lower-cased full paths, with the spelling as
 * written kept inside the entry. Sections have no nodes of their own: ChildKeys finds them by
 * scanning the keys that share a prefix, and ToJson rebuilds the tree by calling ChildKeys level
 * by level.
 */
#include "runtime/config/ConfigurationData.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace Velmora::Runtime::Detail {

namespace {

// Accepts only segments that are digits throughout and fit std::size_t; "", "-1", "1a" and numbers
// too large give nullopt and count as names.
std::optional<std::size_t> ParseIndex(std::string_view segment) {
    std::size_t index = 0;
    const char* end = segment.data() + segment.size();
    auto [last, error] = std::from_chars(segment.data(), end, index);
    if (segment.empty() || error != std::errc() || last != end) return std::nullopt;
    return index;
}

bool SegmentOrder(const std::string& a, const std::string& b) {
    std::optional<std::size_t> left = ParseIndex(a);
    std::optional<std::size_t> right = ParseIndex(b);
    if (left && right) return *left < *right;
    // When just one side is an index, it goes first, which gives orders such as "2", "10", "name".
    if (left || right) return left.has_value();
    return ConfigurationData::NormalizeKey(a) < ConfigurationData::NormalizeKey(b);
}

}  // namespace

std::string ConfigurationData::NormalizeKey(std::string_view key) {
    std::string normalized(key);
    for (char& c : normalized) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return normalized;
}

std::string ConfigurationData::CombinePath(std::string_view path, std::string_view key) {
    if (path.empty()) return std::string(key);
    std::string combined(path);
    combined += ':';
    combined += key;
    return combined;
}

void ConfigurationData::Set(ConfigurationEntry entry) {
    // The normalized key is made before the next line moves the entry, and its Key with it, into
    // the map.
    std::string normalized = NormalizeKey(entry.Key);
    entries_.insert_or_assign(std::move(normalized), std::move(entry));
}

const ConfigurationEntry* ConfigurationData::Find(std::string_view path) const {
    auto found = entries_.find(NormalizeKey(path));
    return found == entries_.end() ? nullptr : &found->second;
}

std::vector<std::string> ConfigurationData::ChildKeys(std::string_view path) const {
    // The trailing ':' keeps "Api" from matching "ApiConfiguration:Version".
    std::string prefix = path.empty() ? std::string() : NormalizeKey(path) + ':';
    // Needed because equal segments need not be neighbours: "a-b" sorts between "a" and "a:b", as
    // '-' comes before ':', so "a" turns up twice.
    std::set<std::string> seen;
    std::vector<std::string> children;
    for (auto it = entries_.lower_bound(prefix);
         it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        // For path "Api" and key "api:version:major", prefix.size() is 4 and end is 11, so length
        // is 7 and the segment is "version".
        std::size_t end = it->first.find(':', prefix.size());
        std::size_t length = (end == std::string::npos ? it->first.size() : end) - prefix.size();
        if (seen.insert(it->first.substr(prefix.size(), length)).second) {
            // Lower-casing keeps byte lengths, so the original spelling sits at the same place.
            children.push_back(it->second.Key.substr(prefix.size(), length));
        }
    }
    std::sort(children.begin(), children.end(), SegmentOrder);
    return children;
}

boost::json::value ConfigurationData::ToJson(std::string_view path) const {
    std::vector<std::string> children = ChildKeys(path);
    // Children win over a value at the same path: with both "a" and "a:b" set, the value of "a" is
    // left out.
    if (children.empty()) {
        const ConfigurationEntry* entry = Find(path);
        return entry ? entry->Value : boost::json::value();
    }
    bool indexed = std::all_of(children.begin(), children.end(), [](const std::string& child) {
        return ParseIndex(child).has_value();
    });
    if (indexed) {
        // Items follow numeric order and gaps close up: children "0" and "2" give an array of two.
        boost::json::array array;
        for (const std::string& child : children) array.push_back(ToJson(CombinePath(path, child)));
        return array;
    }
    boost::json::object object;
    for (const std::string& child : children) object[child] = ToJson(CombinePath(path, child));
    return object;
}

}  // namespace Velmora::Runtime::Detail
