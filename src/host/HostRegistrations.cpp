/*
 * Fills the service collection from which the client's container is built. Add registers the ready
 * platform objects first, then the numbered rows: some as finished objects made on the spot,
 * others as factories that later fetch what they need from the provider they are given. Session
 * services exist once per scope, while the token storage, the launcher and the error reporter are
 * shared by the process. The scopes meet in SessionEndedSignal, which an AuthService raises when
 * its authentication fails. AuthService and the authentication state provider need each other, so
 * one side of that circle is resolved late, through LazyAuthService.
 */
#include "host/HostRegistrations.h"

#include <cstdlib>
#include <string_view>

#include "components/auth/AuthenticationStateProvider.h"
#include "components/localization/IStringLocalizer.h"
#include "components/localization/StringResourceCatalog.h"
#include "host/HostBuildInfo.h"
#include "host/HostComposition.h"
#include "host/errorreporting/ErrorMessageReporter.h"
#include "host/featureflags/BetaFeaturesDesktop.h"
#include "host/featureflags/FeatureFlagsDesktop.h"
#include "host/linux/AudioTestSource.h"
#include "host/linux/AutostartEntry.h"
#include "host/linux/DeviceFacts.h"
#include "host/linux/GioNetworkMonitor.h"
#include "host/linux/HostOptions.h"
#include "host/linux/LinuxApplication.h"
#include "host/linux/LinuxAudioRecorder.h"
#include "host/linux/MicrophoneGate.h"
#include "host/linux/PackageKitInstaller.h"
#include "host/linux/ProcessCommandLine.h"
#include "host/linux/RestartRequest.h"
#include "host/linux/StatusNotifierIcon.h"
#include "host/linux/UpdateTrust.h"
#include "host/services/AuthenticationFailedHandler.h"
#include "host/services/CustomLoginNavigationService.h"
#include "host/services/DesktopAppStorage.h"
#include "host/services/DesktopAuthenticationStateProvider.h"
#include "host/services/DesktopTokenStorage.h"
#include "host/services/DesktopUpdateService.h"
#include "host/services/DeviceInfoServiceDesktop.h"
#include "host/services/ExternalLinkServiceDesktop.h"
#include "host/services/InstallMenuServiceDesktop.h"
#include "host/services/LinuxSystemTrayService.h"
#include "host/services/NetworkConnectivityService.h"
#include "host/services/SessionEndedSignal.h"
#include "runtime/http/IHttpClientFactory.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"
#include "shared/services/AuthService.h"
#include "shared/services/EngagementTrackingService.h"
#include "ui/chat/services/AudioTranscriptionService.h"
#include "ui/chat/services/DefaultNativeAudioRecorder.h"
#include "ui/chat/services/ImageUploadService.h"
#include "ui/library/cache/PdfCacheService.h"
#include "ui/library/components/ResourceViewer.h"
#include "ui/shell/UiShellServices.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::Host {

using namespace Velmora::Host::Services;
using Runtime::ServiceProvider;
using Shared::Services::AuthService;
using Texts = Components::IStringLocalizer<UI::Shared::Localization::SharedResource>;

namespace {

// The two names are separate constants. Changing only one stops the build here, where otherwise
// the viewer would ask the client factory for a differently named client at run time.
static_assert(UI::Library::ResourceViewer::AuthenticatedClientName ==
                  HostComposition::AuthenticatedClientName,
              "the resource viewer downloads through the authenticated client");

// An AuthService together with what must live exactly as long as it: its subscription to its
// own failure event (which raises the process-wide signal) and its scope's handler of that
// signal.
struct AuthServiceWithHandlers {
    // Keep this member first: members are destroyed in reverse order, so the handler and the
    // subscription, which were both set up with a reference to the service, go before it.
    std::shared_ptr<AuthService> Service;
    Runtime::EventSubscription RaisesSessionEnded;
    std::unique_ptr<AuthenticationFailedHandler> FailedHandler;
};

// Builds one scope's AuthService, wires it to the process-wide signal and returns it as an
// ordinary shared pointer. Everything is fetched from the scope's own provider, so the token
// manager and the notifier are the ones the rest of that scope uses.
std::shared_ptr<AuthService> CreateAuthService(ServiceProvider& provider, std::ostream& console) {
    // The client without token handling: requests of this service do not pass through
    // JwtAuthorizationHandler.
    auto plainClient = provider.GetRequiredService<Runtime::IHttpClientFactory>()->CreateClient(
        HostComposition::PlainClientName);
    auto deviceInfo = provider.GetRequiredService<Shared::Services::IDeviceInfoService>();
    auto tokenStorage = provider.GetRequiredService<Shared::Services::ITokenStorage>();
    auto tokenManager = provider.GetRequiredService<Shared::Services::TokenManager>();
    auto notifier = provider.GetRequiredService<Shared::Services::IAuthStateNotifier>();
    auto urls = provider.GetRequiredService<Shared::Services::IApiUrlBuilder>();
    auto signal = provider.GetRequiredService<SessionEndedSignal>();

    auto holder = std::make_shared<AuthServiceWithHandlers>();
    holder->Service = std::make_shared<AuthService>(
        std::move(plainClient), std::move(tokenStorage), std::move(tokenManager), std::move(urls),
        std::string(HostComposition::AppTypeCode), std::move(deviceInfo), std::move(notifier),
        provider.GetService<Runtime::ILogger<AuthService>>());
    // The callback below takes the service by reference. An owning pointer, kept in a callback of
    // the service's own event, would make the service hold itself alive.
    const AuthService& service = *holder->Service;
    // Passes the failure on to the signal with this service as the argument, which tells listeners
    // whose session ended. The signal is captured as a shared pointer, so it exists for as long as
    // the callback does.
    holder->RaisesSessionEnded = holder->Service->OnAuthenticationFailed().SubscribeAsync(
        [signal, &service] { return signal->RaiseAsync(service); });
    holder->FailedHandler =
        std::make_unique<AuthenticationFailedHandler>(service, provider, *signal, console);
    // An aliasing pointer: it points at the service but shares ownership of the holder. When its
    // last copy goes, the subscription and the handler go too. Returning holder->Service itself
    // would destroy both at the end of this function, and a failed authentication would no longer
    // reach the signal.
    return std::shared_ptr<AuthService>(holder, holder->Service.get());
}

// A media upload service of the chat input, on the client that carries the bearer token.
template <class TService>
std::shared_ptr<TService> CreateMediaService(ServiceProvider& provider) {
    // Passes the factory and the client's name, not a finished client as row 5 does. Rows 21 and
    // 22 use this template directly as their factory, so each scope gets its own instance. The
    // logger comes from GetService and may be absent.
    return std::make_shared<TService>(
        *provider.GetRequiredService<Runtime::IHttpClientFactory>(),
        HostComposition::AuthenticatedClientName,
        provider.GetRequiredService<Shared::Services::IApiUrlBuilder>(),
        provider.GetService<Runtime::ILogger<TService>>());
}

// The microphone; builds with tests record a generated tone instead when
// VELMORA_AUDIO_TEST_SOURCE is 1, or leave recording to the page when it is "page" (end-to-end runs
// on machines without a capture device).
std::shared_ptr<UI::Shared::Services::INativeAudioRecorder> CreateRecorder(std::ostream& console) {
    Linux::LinuxAudioRecorder::Options options;
    // Read while Add runs, because row 23 registers the finished recorder and not a factory;
    // changing the environment afterwards has no effect. PageDevices returns at once, HostTone
    // changes only the source, and None keeps the default options.
    switch (Linux::AudioTestSource::FromEnvironment()) {
        case Linux::AudioTestSource::Kind::PageDevices:
            return std::make_shared<UI::Shared::Services::DefaultNativeAudioRecorder>();
        case Linux::AudioTestSource::Kind::HostTone:
            options.AudioSource = Linux::LinuxAudioRecorder::Source::TestTone;
            break;
        case Linux::AudioTestSource::Kind::None:
            break;
    }
    return std::make_shared<Linux::LinuxAudioRecorder>(console, options);
}

// Gamification is off on this desktop. A run of a build with automation turns it on when its
// environment sets VELMORA_E2E_GAMIFICATION=1, so that the screens journey can look at the progress
// page and the badges; other builds ignore the variable.
bool GamificationForTests() {
    // The null check has to come before the string_view, which must not be built from a null
    // pointer. Only the exact text counts: "1" turns it on, while "true" or "01" leaves it off.
    // Row 8 asks once, during registration, so the answer holds for the whole process.
    const char* value = std::getenv("VELMORA_E2E_GAMIFICATION");
    return Linux::HostOptions::AutomationBuiltIn && value != nullptr &&
           std::string_view(value) == "1";
}

}  // namespace

void HostRegistrations::Add(Runtime::ServiceCollection& services,
                            const Runtime::Configuration& configuration,
                            const HostPlatform& platform) {
    // Must not be null, although HostPlatform defaults it to that: row 23 dereferences it during
    // registration and row 12 whenever an AuthService is made. Factories keep the bare pointer, so
    // the stream has to outlive the container.
    std::ostream* console = platform.Console;
    // The platform pieces first; then the table, its rows numbered in their fixed order.
    services.AddSingleton<Linux::PreferencesFile>(platform.Preferences);
    // One keychain object serves both the token storage (row 2) and the offline document cache
    // (row 25).
    services.AddSingleton<Shared::Services::IKeychain>(platform.Keychain);
    // The one way out to the system browser, for the views and for the services alike.
    services.AddSingleton<Linux::BrowserLauncher>(platform.Launcher);
    // The page's microphone: the view's permission handler reads it, the chat's page recorder
    // opens it around a recording the member starts.
    services.AddSingleton<Linux::MicrophoneGate>().As<Shared::Services::IPageMicrophoneGate>();
    services.AddSingleton<ErrorReporting::ErrorReportingClient>(platform.ErrorReporting);
    // Has to be a singleton: the AuthService of one scope raises it and the handlers of other
    // scopes listen to it. With one signal per scope, a session ending in one would go unnoticed
    // in the rest.
    services.AddSingleton<SessionEndedSignal>();

    // 2
    services.AddSingleton<Shared::Services::ITokenStorage>([](ServiceProvider& provider) {
        return std::make_shared<DesktopTokenStorage>(
            provider.GetRequiredService<Shared::Services::IKeychain>(),
            provider.GetRequiredService<Linux::PreferencesFile>(),
            provider.GetService<Runtime::ILogger<DesktopTokenStorage>>());
    });
    // 3
    services.AddScoped<Shared::Services::TokenManager>();
    // 4
    const auto apiConfiguration =
        configuration.GetSection(Shared::Models::Configuration::ApiConfiguration::SectionName)
            .Bind<Shared::Models::Configuration::ApiConfiguration>();
    // Built from the section as bound just above, during registration, so the whole process shares
    // one builder with the settings read at that moment.
    services.AddSingleton<Shared::Services::IApiUrlBuilder>(
        std::make_shared<Shared::Services::ApiUrlBuilder>(apiConfiguration));
    // 5
    services.AddScoped<Shared::Services::IEngagementTrackingService>([](ServiceProvider& provider) {
        // Takes a finished client from the factory, one per scope, and it is the authenticated
        // one, so these requests carry the session's bearer token.
        return std::make_shared<Shared::Services::EngagementTrackingService>(
            provider.GetRequiredService<Runtime::IHttpClientFactory>()->CreateClient(
                HostComposition::AuthenticatedClientName),
            provider.GetRequiredService<Shared::Services::IApiUrlBuilder>());
    });
    // 6
    services.AddSingleton<Shared::Services::IDeviceInfoService>([](ServiceProvider& provider) {
        // DeviceFacts::Read() runs inside the factory: once, when the service is first resolved,
        // and not during registration.
        return std::make_shared<DeviceInfoServiceDesktop>(
            provider.GetRequiredService<Linux::PreferencesFile>(), Linux::DeviceFacts::Read());
    });
    // 7
    services.AddSingleton<Shared::Services::IExternalLinkService>([](ServiceProvider& provider) {
        return std::make_shared<ExternalLinkServiceDesktop>(
            provider.GetRequiredService<Linux::BrowserLauncher>());
    });
    // 8, 9
    services.AddSingleton<UI::Shared::FeatureFlags::IFeatureFlags>(
        std::make_shared<FeatureFlags::FeatureFlagsDesktop>(GamificationForTests()));
    services.AddSingleton<UI::Shared::FeatureFlags::IBetaFeatures>(
        std::make_shared<FeatureFlags::BetaFeaturesDesktop>());
    // 10, 11 (and 19, DataTransferService): the UI shell's string localizer, localization
    // service and state hub. This also makes the default culture the process's culture.
    UI::Shared::UiShellServices::Add(services,
                                     std::make_shared<Components::StringResourceCatalog>());
    // 12: one AuthService per scope; every instance raises the process-wide SessionEndedSignal
    // when its session ends, and every scope that has one sends its page to login on it.
    services.AddScoped<AuthService>(
        [console](ServiceProvider& provider) { return CreateAuthService(provider, *console); });
    // 13
    services.AddScoped<DesktopAuthenticationStateProvider::LazyAuthService>(
        [](ServiceProvider& provider) {
            // Weak on purpose: the lazy object belongs to this scope, and a shared pointer back to
            // the scope would keep both alive for good. It requires the provider itself to be
            // owned by a shared pointer; otherwise the weak pointer is empty and the function
            // below throws on every call.
            std::weak_ptr<ServiceProvider> scope = provider.weak_from_this();
            // Breaks a circle: AuthService (row 12) requires IAuthStateNotifier, that is the
            // provider of rows 14 to 16, which in turn requires this object. Fetching AuthService
            // here directly would lead back to the start, so only a function is handed over and
            // the lookup waits until it is called.
            return std::make_shared<DesktopAuthenticationStateProvider::LazyAuthService>(
                [scope]() -> std::shared_ptr<AuthService> {
                    // The locked pointer also keeps the scope alive while the service is being
                    // resolved. Once the scope is gone, lock() gives null and the caller gets an
                    // exception instead of a dangling provider.
                    auto resolving = scope.lock();
                    if (!resolving) throw std::logic_error("the service scope has ended");
                    return resolving->GetRequiredService<AuthService>();
                });
        });
    // 14, 15, 16: one provider per scope, under both service types.
    services
        .AddScoped<DesktopAuthenticationStateProvider>([](ServiceProvider& provider) {
            // AuthService receives this same object as its notifier, so a change it reports
            // arrives at the very object the components ask for the authentication state.
            // Registering the two service types separately would give a scope two objects and
            // break that link.
            return std::make_shared<DesktopAuthenticationStateProvider>(
                provider.GetRequiredService<DesktopAuthenticationStateProvider::LazyAuthService>(),
                provider.GetRequiredService<UI::Shared::Services::DataTransferService>(),
                provider.GetRequiredService<ErrorReporting::ErrorReportingClient>());
        })
        .As<Shared::Services::IAuthStateNotifier>()
        .As<Components::AuthenticationStateProvider>();
    // 17
    services
        .AddScoped<UI::Shared::Services::IAuthNavigationService, CustomLoginNavigationService>();
    // 18
    services.AddScoped<Shared::Services::IAppStorage>([](ServiceProvider& provider) {
        // The storage object is made per scope, but all of them work on the process's single
        // PreferencesFile.
        return std::make_shared<DesktopAppStorage>(
            provider.GetRequiredService<Linux::PreferencesFile>());
    });
    // 19: registered with the UI shell's services (rows 10 and 11).
    // 20
    services.AddSingleton<INetworkConnectivityService>([](ServiceProvider&) {
        // The GIO monitor is created together with the service, at its first resolution, so
        // registering alone does not touch GIO.
        return std::make_shared<NetworkConnectivityService>(
            std::make_shared<Linux::GioNetworkMonitor>());
    });
    // 21, 22
    services.AddScoped<UI::Shared::Services::IImageUploadService>(
        CreateMediaService<UI::Shared::Services::ImageUploadService>);
    services.AddScoped<UI::Shared::Services::IAudioTranscriptionService>(
        CreateMediaService<UI::Shared::Services::AudioTranscriptionService>);
    // 23
    services.AddSingleton<UI::Shared::Services::INativeAudioRecorder>(CreateRecorder(*console));
    // 24: ICredentialPickerService (the saved-password picker).
    // 25: one offline document cache for the process; its folders are made when it is first
    // resolved, its key and index by its first operation.
    services.AddSingleton<Shared::Services::IPdfCacheService>([](ServiceProvider& provider) {
        return std::make_shared<Desktop::Services::PdfCacheService>(
            provider.GetRequiredService<Shared::Services::IKeychain>());
    });
    // 26: the framework's authorization needs no registration of its own.
    // 27
    services.AddScoped<Shared::Services::IUpdateService>([platform](ServiceProvider& provider) {
        // This table registers neither the window services nor the restart request, so both are
        // optional. Without windows, Restart stays an empty function, which throws if called and
        // so has to be tested first; without a restart request, the application merely quits. The
        // factory holds a copy of platform, since the reference given to Add may no longer be
        // valid when it runs.
        auto windows = provider.GetService<Shared::Services::IWindowServices>();
        auto restart = provider.GetService<Linux::RestartRequest>();
        auto texts = provider.GetRequiredService<Texts>();
        // Dispatcher::Current() is evaluated here, while the factory runs, so the service has to
        // be resolved on the UI thread for UiDispatcher to be that thread's. NotVerifiedText looks
        // its text up at each call and does not keep a string from this moment.
        DesktopUpdateService::Platform update{
            .Preferences = provider.GetRequiredService<Linux::PreferencesFile>(),
            .Browser = provider.GetRequiredService<Linux::BrowserLauncher>(),
            .LoopbackBrowser = platform.UriLauncher,
            .Installer = std::make_shared<Linux::PackageKitInstaller>(),
            .Restart = windows ? std::function<void()>([windows, restart] {
                // The request comes before Quit, so that it is already recorded when the
                // application starts to shut down.
                if (restart) restart->Request();
                windows->Quit();
            })
                               : std::function<void()>(),
            .NotVerifiedText = [texts] { return std::string((*texts)["Update.NotVerified"]); },
            .TrustedKeys = {Linux::UpdateTrust::ReleaseKey, Linux::UpdateTrust::TestKey},
            .AllowLoopbackHttp = Linux::UpdateTrust::AllowLoopbackHttp,
            .InstallerFolder = DesktopUpdateService::DefaultInstallerFolder(),
            .Console = platform.Console,
            .UiDispatcher = Runtime::Dispatcher::Current(),
            .CurrentVersion = std::string(HostBuildInfo::AppVersion)};
        return std::make_shared<DesktopUpdateService>(
            provider.GetRequiredService<Runtime::IHttpClientFactory>(),
            provider.GetRequiredService<Shared::Services::IApiUrlBuilder>(),
            provider.GetRequiredService<Shared::Services::IDeviceInfoService>(), std::move(update));
    });
    // 28
    services.AddSingleton<Shared::Services::IInstallMenuService>(
        std::make_shared<InstallMenuServiceDesktop>());
    // 29: made at its first resolution, on the UI thread (the window's start-up hook).
    services.AddSingleton<Shared::Services::ISystemTrayService>([](ServiceProvider& provider) {
        // The UI thread matters because Dispatcher::Current() is taken as the factory runs, and a
        // singleton keeps what it got then. No icon is made here: MakeStatusIcon only hands the
        // service a way to make one from the actions it supplies.
        LinuxSystemTrayService::Options options{
            .Preferences = provider.GetRequiredService<Linux::PreferencesFile>(),
            .Entry = Linux::AutostartEntry(
                Linux::AutostartEntry::DefaultPath(Linux::ApplicationOptions().ApplicationId)),
            .Program = Linux::ProcessCommandLine::ExecutablePath(),
            .ApplicationName = std::string(HostBuildInfo::AppName),
            .CommandLine = Linux::ProcessCommandLine::Arguments(),
            .UiDispatcher = Runtime::Dispatcher::Current(),
            .MakeStatusIcon =
                [](Linux::IStatusIcon::Actions actions) -> std::shared_ptr<Linux::IStatusIcon> {
                // The application id serves as both the item's id and its icon name, and the
                // autostart entry's path above derives from it as well. Changing the id therefore
                // affects all three, and the installed icon's name has to follow.
                const std::string id = Linux::ApplicationOptions().ApplicationId;
                return std::make_shared<Linux::StatusNotifierIcon>(
                    Linux::StatusNotifierIcon::Options{.Id = id,
                                                       .Title = std::string(HostBuildInfo::AppName),
                                                       .IconName = id,
                                                       .Do = std::move(actions)});
            },
            .Text = [texts = provider.GetRequiredService<
                         Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>()](
                        std::string_view key) { return std::string((*texts)[key]); }};
        return std::make_shared<LinuxSystemTrayService>(std::move(options));
    });
    // 30: the pages' step reports go to the error reporter.
    services.AddSingleton<UI::Shared::Components::InAppEvents::IErrorMessageReporter>(
        [](ServiceProvider& provider) {
            // The same ErrorReportingClient that the authentication state provider (rows 14 to 16)
            // receives, so both report through one object.
            return std::make_shared<ErrorReporting::ErrorMessageReporter>(
                provider.GetRequiredService<ErrorReporting::ErrorReportingClient>());
        });
}

}  // namespace Velmora::Host
