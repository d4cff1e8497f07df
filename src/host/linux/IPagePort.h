#pragma once

#include <string>

namespace Velmora::Host::Linux {

// What the bridge needs of the web view that shows the page.
class IPagePort {
public:
    virtual ~IPagePort() = default;

    // Runs a script in the page, without waiting for it.
    virtual void RunScript(std::string script) = 0;
    // Asks for WebBridge::Flush at the next frame of the view.
    virtual void RequestFrame() = 0;
};

}  // namespace Velmora::Host::Linux
