/*
 * Turns the client's JSON, or two fallback entries when there is none, into a Configuration, and
 * reads the image origins back out of one.
 */
#include "host/HostConfiguration.h"

#include "runtime/config/ConfigurationBuilder.h"
#include "velmora_host_embedded.h"

namespace Velmora::Host {

std::optional<std::string_view> HostConfiguration::EmbeddedResource() {
    return HostResources::appsettings_json();
}

Runtime::Configuration HostConfiguration::Build(std::optional<std::string_view> resource,
                                                std::string_view serverBaseAddress) {
    Runtime::ConfigurationBuilder builder;
    if (resource) {
        // The JSON stands alone: neither the fallback log level nor serverBaseAddress is merged
        // into it.
        builder.AddJson(*resource);
    } else {
        builder.AddInMemoryCollection(
            {{std::string(LogLevelKey), std::string(LogLevelValue)},
             {std::string(ServerBaseAddressKey), std::string(serverBaseAddress)}});
    }
    return builder.Build();
}

std::vector<std::string> HostConfiguration::ImageOrigins(
    const Runtime::Configuration& configuration) {
    const auto section = configuration.GetSection(ImageOriginsKey);
    std::vector<std::string> origins;
    if (auto single = section.Value()) {
        origins.push_back(*single);
        return origins;
    }
    // Reached only when the section has no value of its own; children without a value are left
    // out, so the list may be empty.
    for (const auto& child : section.GetChildren()) {
        if (auto value = child.Value()) origins.push_back(*value);
    }
    return origins;
}

}  // namespace Velmora::Host
