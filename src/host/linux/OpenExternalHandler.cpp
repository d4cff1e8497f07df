#include "host/linux/OpenExternalHandler.h"

#include <stdexcept>

#include "host/linux/NavigationPolicy.h"
#include "runtime/json/JsonSerializer.h"

namespace Velmora::Host::Linux {

namespace {

Runtime::Task<std::string> Open(std::shared_ptr<IUriLauncher> launcher, std::string payload) {
    const auto uri = Runtime::JsonSerializer::TryDeserialize<std::string>(payload, {});
    if (!uri) throw std::invalid_argument("the address must be a string");
    if (NavigationPolicy::ForAppView(*uri, NavigationTarget::NewWindow) !=
        NavigationVerdict::OpenInBrowser) {
        throw std::invalid_argument("only https addresses open in the browser");
    }
    if (!launcher) throw std::runtime_error("this window cannot open the browser");
    co_await launcher->LaunchAsync(*uri);
    co_return std::string();
}

}  // namespace

WebBridge::Handler OpenExternalHandler::Create(std::shared_ptr<IUriLauncher> launcher) {
    return [launcher = std::move(launcher)](std::string payload) {
        return Open(launcher, std::move(payload));
    };
}

}  // namespace Velmora::Host::Linux
