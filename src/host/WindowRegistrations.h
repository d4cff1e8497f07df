#pragma once

#include <string>

#include "runtime/di/ServiceCollection.h"

namespace Velmora::Host {

namespace Linux {
class LinuxApplication;
}

// The services that need the application's window: the window services, the saved-password
// picker (row 24 of the registrations) and the account website's native pages.
class WindowRegistrations {
public:
    static void Add(Runtime::ServiceCollection& services, Linux::LinuxApplication& application,
                    std::string accountWebsiteAddress);
};

}  // namespace Velmora::Host
