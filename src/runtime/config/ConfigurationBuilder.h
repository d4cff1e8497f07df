#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/config/Configuration.h"
#include "runtime/config/ConfigurationData.h"

namespace Velmora::Runtime {

// Collects configuration sources in order; later sources override earlier ones key by key.
//
//     Configuration config = ConfigurationBuilder()
//         .AddJson(Velmora::Host::Resources::appsettings_json())
//         .AddInMemoryCollection({{"ApiConfiguration:BaseAddress", baseAddress}})
//         .Build();
class ConfigurationBuilder {
public:
    using KeyValues = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // A JSON document whose root is an object. Nested objects become sections, array items
    // sections named by their index ("Servers:0"). Throws ConfigurationException for malformed
    // JSON, a root that is not an object, or two keys differing only in case.
    ConfigurationBuilder& AddJson(std::string_view json);

    // Values under ':'-separated keys; nullopt sets a key to null.
    ConfigurationBuilder& AddInMemoryCollection(const KeyValues& values);

    Configuration Build() const;

private:
    std::vector<std::vector<Detail::ConfigurationEntry>> sources_;
};

}  // namespace Velmora::Runtime
