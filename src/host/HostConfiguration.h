#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/config/Configuration.h"

namespace Velmora::Host {

// The client's configuration: the JSON resource built into the client, or, only when the build
// carries none, two built-in entries.
class HostConfiguration {
public:
    static constexpr std::string_view LogLevelKey = "Logging:LogLevel:Default";
    static constexpr std::string_view LogLevelValue = "Information";
    static constexpr std::string_view ServerBaseAddressKey = "ApiConfiguration:BaseAddress";
    // The addresses of the origins that serve the client's images (cover images, uploaded
    // pictures), a list; the page may load images from these besides its own. Without it the
    // API's origin serves them.
    static constexpr std::string_view ImageOriginsKey = "ContentSecurity:ImageOrigins";

    // The resource built into the client (src/host/appsettings.json).
    static std::optional<std::string_view> EmbeddedResource();

    // `resource` is the configuration JSON, or nullopt when there is none; the fallback entries
    // carry `serverBaseAddress`. Throws ConfigurationException for a resource that is not JSON.
    static Runtime::Configuration Build(std::optional<std::string_view> resource,
                                        std::string_view serverBaseAddress);

    // The values of ImageOriginsKey in their order (a single text counts as a list of one).
    static std::vector<std::string> ImageOrigins(const Runtime::Configuration& configuration);
};

}  // namespace Velmora::Host
