/*
 * Reads the shared, read-only configuration data through a path. A section carries the same data
 * pointer and a longer path, so making one looks nothing up; the lookup happens when a value, the
 * children or the JSON is asked for.
 */
#include "runtime/config/Configuration.h"

#include <array>
#include <charconv>

#include <boost/json/serialize.hpp>

namespace Velmora::Runtime {

namespace {

std::optional<std::string> AsText(const boost::json::value& value) {
    if (value.is_null()) return std::nullopt;
    // Strings are returned bare, since serializing them would add quotes.
    if (value.is_string()) return std::string(value.get_string());
    if (value.is_double()) {
        // The shortest text that reads back as the same number ("0.25", not "2.5E-1").
        std::array<char, 32> buffer{};
        auto result =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.get_double());
        return std::string(buffer.data(), result.ptr);
    }
    // Integers and booleans come out as JSON text: 8080 gives "8080" and true gives "true".
    return boost::json::serialize(value);
}

}  // namespace

Configuration::Configuration() : data_(std::make_shared<Detail::ConfigurationData>()) {}

Configuration::Configuration(std::shared_ptr<const Detail::ConfigurationData> data,
                             std::string path)
    : data_(std::move(data)), path_(std::move(path)) {}

std::string Configuration::Key() const {
    std::size_t separator = path_.rfind(':');
    return separator == std::string::npos ? path_ : path_.substr(separator + 1);
}

std::optional<std::string> Configuration::Value() const {
    // The root has no value of its own, so an empty path is not looked up. A missing key and a key
    // set to null both give nullopt.
    const Detail::ConfigurationEntry* entry = path_.empty() ? nullptr : data_->Find(path_);
    return entry ? AsText(entry->Value) : std::nullopt;
}

std::optional<std::string> Configuration::GetValue(std::string_view key) const {
    return GetSection(key).Value();
}

std::string Configuration::GetValue(std::string_view key, std::string_view defaultValue) const {
    // A key set to null also gives the default, while an empty string counts as a value and is
    // kept.
    return GetValue(key).value_or(std::string(defaultValue));
}

Configuration Configuration::GetSection(std::string_view key) const {
    return Configuration(data_, Detail::ConfigurationData::CombinePath(path_, key));
}

std::vector<Configuration> Configuration::GetChildren() const {
    std::vector<Configuration> children;
    for (const std::string& key : data_->ChildKeys(path_)) children.push_back(GetSection(key));
    return children;
}

bool Configuration::Exists() const {
    // A key that holds null with nothing below it does not exist, but a section whose only child
    // is null does.
    return Value().has_value() || !data_->ChildKeys(path_).empty();
}

boost::json::value Configuration::ToJson() const {
    return data_->ToJson(path_);
}

}  // namespace Velmora::Runtime
