#pragma once

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "host/HostConfiguration.h"
#include "host/linux/IUriLauncher.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/logging/ILogSink.h"
#include "shared/services/IKeychain.h"

namespace Velmora::Host {

// What the composition takes from its surroundings. The defaults are the client's own; tests
// replace what they must (a loopback server, a private preferences file, a fake keychain).
struct HostCompositionOptions {
    // The configuration JSON: the client's embedded resource by default; nullopt for none (the
    // built-in fallback entries are used then).
    std::optional<std::string_view> ConfigurationResource = HostConfiguration::EmbeddedResource();
    // The server both named clients talk to; the build's address by default.
    std::optional<std::string> ServerBaseAddress;
    // The preferences file; PreferencesFile::DefaultPath() by default.
    std::optional<std::filesystem::path> PreferencesPath;
    // The keychain; the Secret Service by default.
    std::shared_ptr<Shared::Services::IKeychain> Keychain;
    // The system launcher under the process's BrowserLauncher; GIO's by default.
    std::shared_ptr<Linux::IUriLauncher> Launcher;
    // The error reporter's local event log; error-reports.log in the app's data folder by
    // default.
    std::optional<std::filesystem::path> ErrorLogFile;
    // Registers the client's fonts with fontconfig (tests that do not look at fonts leave
    // fontconfig's process-wide state alone).
    bool RegisterFonts = true;
    // Where host code outside any component writes its failure lines.
    std::ostream* Console = &std::cout;
    // Further log sinks (a console sink, a test's recording sink).
    std::vector<std::shared_ptr<Runtime::ILogSink>> LogSinks;
    // Runs after every registration of the host: tests replace services here.
    std::function<void(Runtime::ServiceCollection&)> ConfigureServices;
};

}  // namespace Velmora::Host
