/*
 * Holds one process-wide proxy resolver behind a mutex and reports whether the environment already
 * names a proxy.
 */
#include "runtime/http/ProxyResolution.h"

#include <cstdlib>
#include <mutex>

namespace Velmora::Runtime {

namespace {

std::mutex& ResolverMutex() {
    // A function-local static is built on first use, so it is ready even for calls made during
    // static initialisation.
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<IProxyResolver>& CurrentResolver() {
    static std::shared_ptr<IProxyResolver> resolver;
    return resolver;
}

}  // namespace

void ProxyResolution::SetResolver(std::shared_ptr<IProxyResolver> resolver) {
    std::lock_guard lock(ResolverMutex());
    CurrentResolver() = std::move(resolver);
}

std::shared_ptr<IProxyResolver> ProxyResolution::Resolver() {
    std::lock_guard lock(ResolverMutex());
    // The copy is made under the lock, so a caller's resolver stays alive even if SetResolver()
    // replaces it meanwhile.
    return CurrentResolver();
}

bool ProxyResolution::EnvironmentNamesAProxy() {
    // libcurl ignores HTTP_PROXY (a request header can set it in CGI programs); it reads the rest.
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset.
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace Velmora::Runtime
