#pragma once

#include <memory>
#include <ostream>

#include "host/errorreporting/ErrorReportingClient.h"
#include "host/linux/BrowserLauncher.h"
#include "host/linux/PreferencesFile.h"
#include "runtime/config/Configuration.h"
#include "runtime/di/ServiceCollection.h"
#include "shared/services/IKeychain.h"

namespace Velmora::Host {

// The platform pieces the registrations are made over (chosen by HostComposition).
struct HostPlatform {
    std::shared_ptr<Shared::Services::IKeychain> Keychain;
    std::shared_ptr<Linux::BrowserLauncher> Launcher;
    // The system launcher under it (the update service opens the dev server's loopback http
    // addresses with it in builds with tests).
    std::shared_ptr<Linux::IUriLauncher> UriLauncher;
    std::shared_ptr<Linux::PreferencesFile> Preferences;
    std::shared_ptr<ErrorReporting::ErrorReportingClient> ErrorReporting;
    std::ostream* Console = nullptr;
};

// The registration table of the client: every service with its lifetime, in one order. A service
// a later part of the client brings is registered here, in its row.
class HostRegistrations {
public:
    static void Add(Runtime::ServiceCollection& services,
                    const Runtime::Configuration& configuration, const HostPlatform& platform);
};

}  // namespace Velmora::Host
