#include "host/linux/ThemeHandlers.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/json/JsonSerializer.h"
#include "web/Names.h"

namespace Velmora::Host::Linux {

namespace {

std::string ThemeOf(const std::string& payload) {
    const auto theme = Runtime::JsonSerializer::TryDeserialize<std::string>(payload, {});
    if (!theme) throw std::invalid_argument("the theme must be a string");
    return *theme;
}

std::string Json(const std::optional<std::string>& theme) {
    return Runtime::JsonSerializer::Serialize(theme, {});
}

Runtime::Task<std::string> Read(std::shared_ptr<DisplayTheme> theme) {
    co_return Json(theme->Kept());
}

Runtime::Task<std::string> Apply(std::shared_ptr<DisplayTheme> theme, std::string payload) {
    theme->Choose(ThemeOf(payload));
    co_return std::string();
}

Runtime::Task<std::string> Adopt(std::shared_ptr<DisplayTheme> theme, std::string payload) {
    co_return Json(theme->Adopt(ThemeOf(payload)));
}

}  // namespace

void ThemeHandlers::Add(WebBridge& bridge, std::shared_ptr<DisplayTheme> theme) {
    bridge.SetHandler(std::string(Names::BridgeKinds::ReadTheme),
                      [theme](std::string) { return Read(theme); });
    bridge.SetHandler(std::string(Names::BridgeKinds::ApplyTheme),
                      [theme](std::string payload) { return Apply(theme, std::move(payload)); });
    bridge.SetHandler(std::string(Names::BridgeKinds::MoveTheme),
                      [theme](std::string payload) { return Adopt(theme, std::move(payload)); });
}

}  // namespace Velmora::Host::Linux
