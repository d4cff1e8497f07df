#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "runtime/config/ConfigurationBinding.h"
#include "runtime/config/ConfigurationData.h"
#include "runtime/config/ConfigurationException.h"
#include "runtime/di/TypeName.h"
#include "runtime/json/JsonException.h"
#include "runtime/json/JsonSerializer.h"

namespace Velmora::Runtime {

// A view of the application's configuration at one path: the root (empty path) or a section
// such as "ApiConfiguration". Keys are ':'-separated paths compared without regard to case;
// when sources give the same key, the one added last wins. Copies are cheap and share the data.
//
//     config.GetValue("ApiConfiguration:Version");
//     config.GetSection("ApiConfiguration").Bind<ApiConfiguration>();
class Configuration {
public:
    Configuration();
    Configuration(std::shared_ptr<const Detail::ConfigurationData> data, std::string path);

    const std::string& Path() const { return path_; }
    // The last segment of the path ("Version" for "ApiConfiguration:Version").
    std::string Key() const;
    // The value at this path itself; numbers and booleans as their JSON text.
    std::optional<std::string> Value() const;

    std::optional<std::string> GetValue(std::string_view key) const;
    std::string GetValue(std::string_view key, std::string_view defaultValue) const;
    // Never fails: a section that nothing configures is empty (Exists() is false).
    Configuration GetSection(std::string_view key) const;
    std::vector<Configuration> GetChildren() const;
    bool Exists() const;

    // The section as JSON: objects by segment, arrays where all segments are indices.
    boost::json::value ToJson() const;

    // The section read onto a fresh T (a described struct): members match keys without regard
    // to case, members the section lacks keep their initial values, numbers and booleans may
    // come as text. An empty section gives T's initial values. Throws ConfigurationException
    // when a value does not fit its member.
    template <class T>
    T Bind() const;

private:
    std::shared_ptr<const Detail::ConfigurationData> data_;
    std::string path_;
};

template <class T>
T Configuration::Bind() const {
    const JsonOptions options = JsonOptions::Web();
    boost::json::value json = ToJson();
    if (json.is_null()) return T{};
    Detail::CoerceBooleanStrings<T>(json, options);
    try {
        return JsonSerializer::FromValue<T>(json, options);
    } catch (const JsonException& error) {
        throw ConfigurationException("Cannot bind configuration section '" + path_ + "' to " +
                                     TypeName<T>() + ": " + error.what());
    }
}

}  // namespace Velmora::Runtime
