// The Velmora desktop client: composes the services, opens the one window with the app's web
// view and runs the component UI in it.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "components/Renderer.h"
#include "components/interop/BinaryDataRegistry.h"
#include "components/localization/IStringLocalizer.h"
#include "host/App.h"
#include "host/HostComposition.h"
#include "host/WindowRegistrations.h"
#include "host/components/Routes.h"
#include "host/components/pages/Login.h"
#include "host/linux/AppAddresses.h"
#include "host/linux/AssetCatalog.h"
#include "host/linux/AudioTestSource.h"
#include "host/linux/BuildSettings.h"
#include "host/linux/ComponentPageHost.h"
#include "host/linux/FirstPaintStamp.h"
#include "host/linux/FontRegistry.h"
#include "host/linux/GioProxyResolver.h"
#include "host/linux/HostOptions.h"
#include "host/linux/LinuxApplication.h"
#include "host/linux/PreferencesFile.h"
#include "host/linux/RestartRequest.h"
#include "host/linux/WindowTheme.h"
#include "host/services/CredentialPickerService.h"
#include "host/services/DesktopTokenStorage.h"
#include "host/services/DesktopUpdateService.h"
#include "host/services/LinuxSystemTrayService.h"
#include "runtime/http/ProxyResolution.h"
#include "runtime/tasks/Dispatcher.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/tasks/ThreadPool.h"
#include "shared/services/ISystemTrayService.h"
#include "shared/services/ITokenStorage.h"
#include "shared/services/IWindowServices.h"
#include "ui/chat/ChatInput.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"
#include "web/AppPageFiles.h"

using namespace Velmora;
using namespace Velmora::Host;

namespace {

// The server the client talks to: the build's own; builds with tests may be pointed at another
// (the dev server on a free port) through VELMORA_API_BASE_ADDRESS.
std::string ServerBaseAddress() {
    if (Linux::HostOptions::AutomationBuiltIn) {
        const char* address = std::getenv("VELMORA_API_BASE_ADDRESS");
        if (address != nullptr && *address != '\0') return address;
    }
    return std::string(Linux::BuildSettings::ApiBaseAddress);
}

// Hands the window to the start-at-login service, which puts up the status icon; a start at login
// hides the window 500 ms after it appears once a status-icon host shows the icon, waiting up to
// 30 s for one (the host may start after the client); without one the window stays. Nothing here
// may stop the start.
void StartTrayService(const std::shared_ptr<Runtime::ServiceProvider>& services) {
    try {
        auto tray = services->GetService<Shared::Services::ISystemTrayService>();
        if (!tray) return;
        tray->Initialize(services->GetRequiredService<Shared::Services::IWindowServices>());
        if (!tray->WasLaunchedAtStartup()) return;
        if (auto service = std::dynamic_pointer_cast<Services::LinuxSystemTrayService>(tray)) {
            service->HideAtLoginOnceTheIconIsShown(std::chrono::milliseconds(500),
                                                   std::chrono::seconds(30));
        }
    } catch (...) {
    }
}

// Tells the member once per run, in a desktop notification (it neither covers nor blocks the
// window), that a keyring which could not be used means signing in again at the next start. The
// subscription lives as long as `services`.
Runtime::EventSubscription TellWhenTheSessionIsKeptInMemory(
    const std::shared_ptr<Runtime::ServiceProvider>& services,
    Linux::LinuxApplication& application) {
    auto store = std::dynamic_pointer_cast<Services::DesktopTokenStorage>(
        services->GetRequiredService<Shared::Services::ITokenStorage>());
    if (!store) return {};
    std::weak_ptr<Runtime::ServiceProvider> weak = services;
    return store->SessionKeptInMemory().Subscribe([weak, &application] {
        auto provider = weak.lock();
        if (!provider) return;
        const auto& texts = *provider->GetRequiredService<
            Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>();
        application.SendNotification("session-not-kept", texts["Keyring.SessionNotKeptTitle"],
                                     texts["Keyring.SessionNotKeptMessage"]);
    });
}

// Loads the app's page once the member's language is applied (the stored choice, else the
// desktop's), so that the first page draws in it. A failure leaves the default language.
Runtime::Task<> LoadInStartCultureAsync(std::shared_ptr<Runtime::ServiceProvider> services,
                                        Linux::AppWebView& view) {
    try {
        co_await services->GetRequiredService<UI::Shared::Services::ILocalizationService>()
            ->InitializeAsync();
    } catch (...) {
    }
    // The login page offers a saved password only when the keyring holds one; the check runs
    // off the UI thread and is usually done long before the page is.
    if (auto picker = std::dynamic_pointer_cast<Services::CredentialPickerService>(
            services->GetService<Shared::Services::ICredentialPickerService>())) {
        co_await picker->AvailabilityChecked();
    }
    view.LoadStartPage();
}

// The start-up stamps, when VELMORA_FIRST_PAINT_STAMP names their file (docs/performance.md).
std::shared_ptr<Linux::FirstPaintStamp> StartFirstPaintStamp() {
    auto stamp = Linux::FirstPaintStamp::FromEnvironment(
        {.LoginForm = "form." + std::string(Desktop::Components::Pages::Login::FormClass),
         .StartInput = "#" + std::string(UI::Chat::ChatInput::TextAreaId)});
    if (stamp) stamp->Mark(Linux::FirstPaintStamp::Event::Main);
    return stamp;
}

// Packages an earlier run left behind (a download cut short by the end of the process).
void ClearStaleUpdates() {
    Runtime::ThreadPool::Shared().Post([] {
        Services::DesktopUpdateService::ClearStaleInstallers(
            Services::DesktopUpdateService::DefaultInstallerFolder());
    });
}

// The member's display theme from the preferences file, followed by GTK's dark preference (with
// the desktop's colour scheme under "system") before the window is created; the view takes it too.
std::shared_ptr<Linux::DisplayTheme> FollowDisplayTheme(
    const std::shared_ptr<Runtime::ServiceProvider>& services,
    std::unique_ptr<Linux::WindowTheme>& windowTheme) {
    auto theme = std::make_shared<Linux::DisplayTheme>(
        services->GetRequiredService<Linux::PreferencesFile>());
    windowTheme = std::make_unique<Linux::WindowTheme>(theme);
    return theme;
}

int RunClient(int argc, char** argv, const std::shared_ptr<Linux::RestartRequest>& restart,
              const std::shared_ptr<Linux::FirstPaintStamp>& firstPaintStamp) {
    const auto options = Linux::HostOptions::Parse(argc, argv);
    // Every request goes through the proxy the desktop names for its address, unless the
    // environment names one.
    Runtime::ProxyResolution::SetResolver(std::make_shared<Linux::GioProxyResolver>());
    Linux::ApplicationOptions applicationOptions;
    applicationOptions.Automation = options.Automation;
    Linux::LinuxApplication application(applicationOptions);

    const std::string server = ServerBaseAddress();
    HostCompositionOptions composition;
    composition.ServerBaseAddress = server;
    composition.ConfigureServices = [&](Runtime::ServiceCollection& services) {
        WindowRegistrations::Add(services, application, server);
        services.AddSingleton<Linux::RestartRequest>(restart);
    };
    HostApp host = HostComposition::CreateHostApp(std::move(composition));
    const auto& services = host.Services;

    std::unique_ptr<App> app;
    const auto keyringNotice = TellWhenTheSessionIsKeptInMemory(services, application);
    std::unique_ptr<Linux::ComponentPageHost> components;
    std::unique_ptr<Linux::WindowTheme> windowTheme;
    const int status = application.Run(options.Remaining.front(), [&](Linux::LinuxApplication&) {
        auto theme = FollowDisplayTheme(services, windowTheme);
        app = std::make_unique<App>(
            services->GetRequiredService<UI::Shared::Services::DataTransferService>(),
            services->GetRequiredService<Shared::Services::AuthService>(), *services);
        auto assets = std::make_shared<Linux::AssetCatalog>();
        assets->AddAll(Web::AppPage::Files());
        // The fonts the page embeds in its exports; a missing one fails the export that needs it.
        (void)Linux::FontRegistry::AddToAssets(*assets, Linux::FontRegistry::ExportFonts());
        MainPageOptions page;
        page.View.Assets = assets;
        page.View.StartPage = std::string(Linux::AppAddresses::BaseUri);
        page.View.ApiBaseAddress = server;
        page.View.ImageOrigins = HostConfiguration::ImageOrigins(host.Configuration);
        page.View.BinaryData = services->GetRequiredService<Components::BinaryDataRegistry>();
        page.View.Launcher = services->GetRequiredService<Linux::BrowserLauncher>();
        page.View.Microphone = services->GetRequiredService<Linux::MicrophoneGate>();
        page.View.Automation = options.Automation;
        page.View.Stamp = firstPaintStamp;
        page.View.Theme = std::move(theme);
        page.View.MockCaptureDevices =
            Linux::AudioTestSource::FromEnvironment() == Linux::AudioTestSource::Kind::PageDevices;
        app->CreateWindow(application, std::move(page));
        auto& view = app->Page()->View();
        components = std::make_unique<Linux::ComponentPageHost>(
            view, application.UiDispatcher(), services, [](Components::Renderer& renderer) {
                renderer.AddRootComponent<Desktop::Components::Routes>();
            });
        Runtime::FireAndForget(LoadInStartCultureAsync(services, view), "loading the app's page");
        StartTrayService(services);
        ClearStaleUpdates();
    });
    components.reset();
    windowTheme.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const auto firstPaintStamp = StartFirstPaintStamp();
    const auto restart = std::make_shared<Linux::RestartRequest>(
        std::string(Linux::BuildSettings::InstalledProgram));
    const int status = RunClient(argc, argv, restart, firstPaintStamp);
    // Everything of this run is closed by now: an installed update takes its place.
    restart->ExecIfRequested(std::cout);
    return status;
}
