#pragma once

#include <string_view>

// Addresses of the bundled page. The page is served from a custom scheme so that it has an origin
// of its own; the dev server and the content-security policy name the same origin.
namespace Velmora::Host::Linux::AppAddresses {

inline constexpr std::string_view Scheme = "app";
inline constexpr std::string_view Host = "velmora";
inline constexpr std::string_view Origin = "app://velmora";
inline constexpr std::string_view StartPage = "app://velmora/index.html";
// The base address of the app's routes ("app://velmora/settings" shows the host page too).
inline constexpr std::string_view BaseUri = "app://velmora/";

}  // namespace Velmora::Host::Linux::AppAddresses
