#pragma once

#include <string>

#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// Opens an address outside the app in the system browser.
class IExternalLinkService {
public:
    virtual ~IExternalLinkService() = default;

    // Faults when the address cannot be opened (not an absolute https address, or the launcher
    // failed); opens nothing then.
    virtual Runtime::Task<> OpenUrlAsync(std::string url) = 0;
};

}  // namespace Velmora::Shared::Services
