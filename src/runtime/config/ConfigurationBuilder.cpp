/*
 * Turns each source into a flat list of path and value entries, then merges the lists in Build by
 * setting them in order, so the later entry for a path wins. The merge works on single paths and
 * not on whole sections: a source that sets only "Servers:0" leaves "Servers:1" from an earlier
 * source in place.
 */
#include "runtime/config/ConfigurationBuilder.h"

#include <set>

#include "runtime/json/JsonException.h"
#include "runtime/json/JsonSerializer.h"

namespace Velmora::Runtime {

namespace {

// Serves one document: Flatten moves the entries out while seen_ keeps its keys, so AddJson
// creates a new flattener for each call. This also limits the duplicate check to one source.
class JsonFlattener {
public:
    std::vector<Detail::ConfigurationEntry> Flatten(const boost::json::object& root) {
        Visit(root, "");
        return std::move(entries_);
    }

private:
    void Visit(const boost::json::value& value, const std::string& path) {
        // Only containers with content are descended into: {"Servers": ["a", "b"]} becomes
        // "Servers:0" with a and "Servers:1" with b.
        if (value.is_object() && !value.get_object().empty()) {
            for (const auto& member : value.get_object()) {
                Visit(member.value(), Detail::ConfigurationData::CombinePath(path, member.key()));
            }
        } else if (value.is_array() && !value.get_array().empty()) {
            const boost::json::array& array = value.get_array();
            for (std::size_t i = 0; i < array.size(); ++i) {
                Visit(array[i], Detail::ConfigurationData::CombinePath(path, std::to_string(i)));
            }
        } else {
            // An empty object or array is a key without a value.
            Add(path, value.is_structured() ? boost::json::value() : value);
        }
    }

    void Add(const std::string& path, boost::json::value value) {
        if (path.empty()) return;  // an empty root object
        // Whole paths are compared in lower case, so {"A": {"b": 1}, "a": {"B": 2}} fails on
        // "a:B", while the same two sections with different keys inside are merged.
        if (!seen_.insert(Detail::ConfigurationData::NormalizeKey(path)).second) {
            throw ConfigurationException("The configuration key '" + path +
                                         "' appears twice in one JSON source");
        }
        entries_.push_back(Detail::ConfigurationEntry{path, std::move(value)});
    }

    std::set<std::string> seen_;
    std::vector<Detail::ConfigurationEntry> entries_;
};

}  // namespace

ConfigurationBuilder& ConfigurationBuilder::AddJson(std::string_view json) {
    boost::json::value document;
    try {
        document = JsonSerializer::Parse(json);
    } catch (const JsonException& error) {
        throw ConfigurationException(std::string("Invalid configuration JSON: ") + error.what());
    }
    if (!document.is_object()) {
        throw ConfigurationException("Invalid configuration JSON: the root must be an object");
    }
    // Reached only after parsing and flattening succeed, so a source that throws leaves the
    // builder's list unchanged.
    sources_.push_back(JsonFlattener().Flatten(document.get_object()));
    return *this;
}

ConfigurationBuilder& ConfigurationBuilder::AddInMemoryCollection(const KeyValues& values) {
    std::vector<Detail::ConfigurationEntry> entries;
    // Duplicate keys are allowed here; the later one wins in Build.
    for (const auto& [key, value] : values) {
        entries.push_back(Detail::ConfigurationEntry{
            key, value ? boost::json::value(*value) : boost::json::value()});
    }
    sources_.push_back(std::move(entries));
    return *this;
}

Configuration ConfigurationBuilder::Build() const {
    // Each call fills a new data object, so configurations built earlier do not change when
    // sources are added.
    auto data = std::make_shared<Detail::ConfigurationData>();
    for (const auto& source : sources_) {
        for (const Detail::ConfigurationEntry& entry : source) data->Set(entry);
    }
    return Configuration(std::move(data), "");
}

}  // namespace Velmora::Runtime
