#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

namespace Velmora::Runtime::Detail {

// One configuration value under its full path as first written ("ApiConfiguration:Version").
struct ConfigurationEntry {
    std::string Key;
    boost::json::value Value;  // a string, number or bool as the source gave it, or null
};

// The merged values of all sources, keyed by path without regard to ASCII case.
class ConfigurationData {
public:
    // Sets or replaces the value at `entry.Key`.
    void Set(ConfigurationEntry entry);

    const ConfigurationEntry* Find(std::string_view path) const;

    // The distinct next segments below `path` (all top-level segments for ""), numbers in
    // numeric order first, then the rest in case-insensitive order.
    std::vector<std::string> ChildKeys(std::string_view path) const;

    // The values below `path` as a JSON tree: objects by segment, arrays where every child
    // segment is an index; the value at `path` itself when nothing lies below it.
    boost::json::value ToJson(std::string_view path) const;

    static std::string NormalizeKey(std::string_view key);
    static std::string CombinePath(std::string_view path, std::string_view key);

private:
    std::map<std::string, ConfigurationEntry> entries_;
};

}  // namespace Velmora::Runtime::Detail
