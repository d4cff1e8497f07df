#pragma once

#include <string_view>

#include "runtime/http/HttpRequestMessage.h"

namespace Velmora::Runtime {

// Which redirects are followed automatically. Within one origin, any. To another origin only a
// request that carries nothing meant for the first one: no body (and no method that has one)
// and no header beyond the standard ones that describe what the client accepts. Otherwise the
// redirect answer itself is handed back, so a token or key header never reaches another server.
class RedirectPolicy {
public:
    // `from` is the address that answered with the redirect, `location` its Location header
    // (absolute or relative).
    static bool MayFollow(const HttpRequestMessage& request, std::string_view from,
                          std::string_view location);
};

}  // namespace Velmora::Runtime
