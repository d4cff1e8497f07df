#pragma once

#include "host/linux/IUriLauncher.h"

namespace Velmora::Host::Linux {

// Opens addresses through GIO's default-handler lookup (xdg-open's rules). Call on the UI thread.
class GioUriLauncher : public IUriLauncher {
public:
    Runtime::Task<> LaunchAsync(std::string uri) override;
};

}  // namespace Velmora::Host::Linux
