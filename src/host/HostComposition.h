#pragma once

#include <memory>
#include <string_view>

#include "host/HostCompositionOptions.h"
#include "runtime/config/Configuration.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/logging/LoggerFactory.h"
#include "shared/services/ApiClientNames.h"

namespace Velmora::Host {

// The built host: the root service container and what it was made from. The application object
// and its window are built from Services; the web view's page opens one scope of it.
struct HostApp {
    std::shared_ptr<Runtime::ServiceProvider> Services;
    Runtime::Configuration Configuration;
    std::shared_ptr<Runtime::LoggerFactory> Logging;
};

// The composition root: configures fonts, configuration, error reporting, logging, the web
// view's services, the two named server clients and every service registration with its
// lifetime, and builds the container. Runs once per process, on the UI thread, before any
// window exists; it opens no window itself.
class HostComposition {
public:
    // The named server clients: the plain one (no token handling) and the authenticated one
    // (JwtAuthorizationHandler puts the session's bearer token on every request).
    static constexpr std::string_view PlainClientName = "velmora-api";
    static constexpr std::string_view AuthenticatedClientName =
        Shared::Services::ApiClientNames::Authenticated;
    // What AuthService sends as the application type.
    static constexpr std::string_view AppTypeCode = "desktop-linux";
    // The service attribute of the client's keychain entries.
    static constexpr std::string_view KeychainService = "org.velmora.Client";
    // The release name of error reports: this prefix and the application's version.
    static constexpr std::string_view ReleasePrefix = "velmora-desktop@";
    static constexpr std::string_view ErrorLogFileName = "error-reports.log";

    static HostApp CreateHostApp(HostCompositionOptions options = {});
};

}  // namespace Velmora::Host
