#pragma once

#include <string_view>

// Names the page script and the host agree on for the bridge (web/host/HostBridge.js and
// web/host/main.js use the same ones).
namespace Velmora::Host::Linux::BridgeNames {

// window.webkit.messageHandlers.<MessageHandler>.postMessage("kind\npayload") -> reply promise
inline constexpr std::string_view MessageHandler = "velmora";
// window.<PageReceiver>.receive(session, [[kind, payload], ...])
inline constexpr std::string_view PageReceiver = "__velmoraHost";
// The page's first message after it loaded; the reply carries the session of this page.
inline constexpr std::string_view HelloKind = "hello";
// The kind whose payloads are the component framework's render protocol messages.
inline constexpr std::string_view RendererKind = "renderer";

}  // namespace Velmora::Host::Linux::BridgeNames
