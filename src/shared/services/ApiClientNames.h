#pragma once

#include <string_view>

namespace Velmora::Shared::Services {

// The names under which the composition root configures the server clients of the HTTP client
// factory; components ask the factory by these names.
struct ApiClientNames {
    // With the bearer-token stage in its pipeline.
    static constexpr std::string_view Authenticated = "velmora-api-authenticated";
};

}  // namespace Velmora::Shared::Services
