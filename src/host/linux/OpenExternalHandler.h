#pragma once

#include <memory>

#include "host/linux/IUriLauncher.h"
#include "host/linux/WebBridge.h"

namespace Velmora::Host::Linux {

// The bridge handler behind the page's one way to open an address in the system browser
// (velmora.shell.openExternal): the payload is the address as a JSON string; only https
// addresses reach the launcher, anything else is refused with an error for the page.
class OpenExternalHandler {
public:
    static WebBridge::Handler Create(std::shared_ptr<IUriLauncher> launcher);
};

}  // namespace Velmora::Host::Linux
