/*
 * Assembles the host's service container from the build settings and the caller's overrides.
 * CreateHostApp works in dependency order: address and configuration first, then error reporting,
 * the logging that feeds it, the HTTP clients and the platform services, and finally the provider.
 * The error reporting client is created once and shared by the log sink and the platform. An
 * option left unset falls back to the Linux implementation or the build's value.
 */
#include "host/HostComposition.h"

#include "components/interop/BinaryDataRegistry.h"
#include "components/interop/PageServices.h"
#include "host/HostBuildInfo.h"
#include "host/HostConfiguration.h"
#include "host/HostRegistrations.h"
#include "host/errorreporting/ErrorReportingLogSink.h"
#include "host/errorreporting/HttpErrorEventTransport.h"
#include "host/linux/BuildSettings.h"
#include "host/linux/FontRegistry.h"
#include "host/linux/GioUriLauncher.h"
#include "host/linux/LibsecretKeychain.h"
#include "runtime/http/HttpClientFactory.h"
#include "runtime/io/XdgFolders.h"
#include "shared/services/JwtAuthorizationHandler.h"

namespace Velmora::Host {

namespace {

ErrorReporting::ErrorReportingOptions ErrorReportingSettings(
    const HostCompositionOptions& options) {
    ErrorReporting::ErrorReportingOptions settings;
    settings.Endpoint = std::string(HostBuildInfo::ErrorReportingEndpoint);
    settings.Release =
        std::string(HostComposition::ReleasePrefix) + std::string(HostBuildInfo::AppVersion);
    settings.Environment = std::string(HostBuildInfo::EnvironmentName);
    settings.Debug = false;
    settings.SendDefaultPii = true;
    settings.AutoSessionTracking = true;
    settings.AttachStacktrace = true;
    settings.TracesSampleRate = 0.1;
    settings.SampleRate = 1.0;
    // The argument of value_or is evaluated even when a log file is given, so the data folder is
    // looked up in either case.
    settings.LogFile = options.ErrorLogFile.value_or(Runtime::XdgFolders::AppDataFolder() /
                                                     HostComposition::ErrorLogFileName);
    return settings;
}

std::shared_ptr<ErrorReporting::ErrorReportingClient> CreateErrorReporting(
    const HostCompositionOptions& options) {
    auto settings = ErrorReportingSettings(options);
    std::shared_ptr<ErrorReporting::IErrorEventTransport> transport;
    // With an empty endpoint the transport stays null, and the client is still created, so logging
    // and the platform can rely on having one.
    if (!settings.Endpoint.empty()) {
        transport = std::make_shared<ErrorReporting::HttpErrorEventTransport>(
            settings.Endpoint, std::make_shared<Runtime::HttpClient>());
    }
    // The settings are moved only now, after the transport has read the endpoint from them.
    return std::make_shared<ErrorReporting::ErrorReportingClient>(std::move(settings),
                                                                  std::move(transport));
}

std::shared_ptr<Runtime::LoggerFactory> CreateLogging(
    const HostCompositionOptions& options,
    const std::shared_ptr<ErrorReporting::ErrorReportingClient>& errorReporting) {
    auto logging = std::make_shared<Runtime::LoggerFactory>();
    // This sink is added with its own breadcrumb level, while the caller's sinks below are added
    // without one and take the factory's default.
    logging->AddSink(std::make_shared<ErrorReporting::ErrorReportingLogSink>(errorReporting),
                     ErrorReporting::ErrorReportingLogSink::BreadcrumbLevel);
    for (const auto& sink : options.LogSinks) logging->AddSink(sink);
    return logging;
}

// Both named clients talk to the one server address of the build, whatever the configuration
// says; the primary handler is the default one (libcurl: proxy from the environment,
// certificates verified).
void AddServerClients(Runtime::ServiceCollection& services, const std::string& serverBaseAddress) {
    Runtime::HttpClientFactoryOptions clients;
    // The address is captured by value because the factory keeps this function and may call it
    // long after the caller's string is gone.
    auto setBaseAddress = [serverBaseAddress](Runtime::HttpClient& client) {
        client.SetBaseAddress(serverBaseAddress);
    };
    clients.AddClient(std::string(HostComposition::PlainClientName))
        .ConfigureHttpClient(setBaseAddress);
    services.AddTransient<Shared::Services::JwtAuthorizationHandler>();
    // Only this client gets the authorization handler. Requests that must go out without a token,
    // or that obtain one, belong on the plain client.
    clients.AddClient(std::string(HostComposition::AuthenticatedClientName))
        .ConfigureHttpClient(setBaseAddress)
        .AddHttpMessageHandler<Shared::Services::JwtAuthorizationHandler>();
    Runtime::HttpClientFactory::AddTo(services, std::move(clients));
}

}  // namespace

HostApp HostComposition::CreateHostApp(HostCompositionOptions options) {
    Runtime::ServiceCollection services;

    // Fonts are registered before any logger exists, so the missing ones are remembered here and
    // reported once logging is set up.
    std::vector<Linux::AppFont> missingFonts;
    if (options.RegisterFonts) {
        missingFonts = Linux::FontRegistry::RegisterWithFontconfig(Linux::FontRegistry::AppFonts());
    }

    // Resolved once and passed to both the configuration and the HTTP clients, so an override
    // reaches the two alike.
    const auto serverBaseAddress =
        options.ServerBaseAddress.value_or(std::string(Linux::BuildSettings::ApiBaseAddress));
    auto configuration = HostConfiguration::Build(options.ConfigurationResource, serverBaseAddress);

    auto errorReporting = CreateErrorReporting(options);
    auto logging = CreateLogging(options, errorReporting);
    services.AddSingleton<Runtime::ILoggerFactory>(logging);
    for (const auto& font : missingFonts) {
        logging->CreateLogger<HostComposition>()->LogWarning("The font file {File} is missing",
                                                             font.File.string());
    }

    Components::PageServices::Add(services, std::make_shared<Components::BinaryDataRegistry>());
    AddServerClients(services, serverBaseAddress);

    HostPlatform platform;
    // A keychain or launcher passed in the options replaces the system one, which is then not even
    // constructed; tests can so avoid the desktop's services.
    platform.Keychain =
        options.Keychain ? options.Keychain
                         : std::make_shared<Linux::LibsecretKeychain>(std::string(KeychainService));
    platform.UriLauncher =
        options.Launcher ? options.Launcher : std::make_shared<Linux::GioUriLauncher>();
    // Wraps whichever URI launcher was chosen above, so a replacement passed in the options also
    // receives what the browser launcher opens.
    platform.Launcher = std::make_shared<Linux::BrowserLauncher>(platform.UriLauncher);
    platform.Preferences = std::make_shared<Linux::PreferencesFile>(
        options.PreferencesPath.value_or(Linux::PreferencesFile::DefaultPath()));
    platform.ErrorReporting = errorReporting;
    platform.Console = options.Console;
    HostRegistrations::Add(services, configuration, platform);

    // Runs after all the registrations above and before the provider is built, the last point at
    // which the caller can still change the collection.
    if (options.ConfigureServices) options.ConfigureServices(services);
    // The configuration and logging are moved out here, so nothing after this line may use them;
    // the container keeps its own reference to the logger factory.
    return HostApp{services.BuildServiceProvider(), std::move(configuration), std::move(logging)};
}

}  // namespace Velmora::Host
