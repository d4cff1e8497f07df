#pragma once

#include <memory>

#include "host/linux/BrowserLauncher.h"
#include "host/linux/WebBridge.h"

namespace Velmora::Host::Linux {

// The bridge handler behind the page's one way to open an address in the system browser
// (velmora.shell.openExternal): the payload is the address as a JSON string. The page calls it
// from its click handlers, so the call counts as the user's; the launcher's address rules and
// its rate limit still apply, and a refusal reaches the page as an error.
class OpenExternalHandler {
public:
    static WebBridge::Handler Create(std::shared_ptr<BrowserLauncher> launcher);
};

}  // namespace Velmora::Host::Linux
