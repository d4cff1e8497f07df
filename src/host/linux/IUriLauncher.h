#pragma once

#include <string>

#include "runtime/tasks/Task.h"

namespace Velmora::Host::Linux {

// The system launcher: opens an address with the user's default handler (the web browser for
// https addresses).
class IUriLauncher {
public:
    virtual ~IUriLauncher() = default;

    // Completes when the launcher was asked; faults when it could not open the address.
    virtual Runtime::Task<> LaunchAsync(std::string uri) = 0;
};

}  // namespace Velmora::Host::Linux
