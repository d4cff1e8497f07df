// The Velmora desktop client: composes the services, opens the one window with the app's web
// view and runs the component UI in it.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "components/Renderer.h"
#include "components/interop/BinaryDataRegistry.h"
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
#include "host/linux/HostOptions.h"
#include "host/linux/LinuxApplication.h"
#include "runtime/tasks/Dispatcher.h"
#include "shared/services/ISystemTrayService.h"
#include "shared/services/IWindowServices.h"
#include "ui/chat/ChatInput.h"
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

// Hands the window to the start-at-login service; a start at login hides the window 500 ms after
// it appears. Nothing here may stop the start.
void StartTrayService(const std::shared_ptr<Runtime::ServiceProvider>& services,
                      Runtime::Dispatcher& dispatcher) {
    try {
        auto tray = services->GetService<Shared::Services::ISystemTrayService>();
        if (!tray) return;
        tray->Initialize(services->GetRequiredService<Shared::Services::IWindowServices>());
        if (!tray->WasLaunchedAtStartup()) return;
        dispatcher.PostAfter(std::chrono::milliseconds(500), [tray] {
            try {
                tray->HideToTray();
            } catch (...) {
            }
        });
    } catch (...) {
    }
}

// The start-up stamps, when VELMORA_FIRST_PAINT_STAMP names their file (docs/performance.md).
std::shared_ptr<Linux::FirstPaintStamp> StartFirstPaintStamp() {
    auto stamp = Linux::FirstPaintStamp::FromEnvironment(
        {.LoginForm = "form." + std::string(Desktop::Components::Pages::Login::FormClass),
         .StartInput = "#" + std::string(UI::Chat::ChatInput::TextAreaId)});
    if (stamp) stamp->Mark(Linux::FirstPaintStamp::Event::Main);
    return stamp;
}

}  // namespace

int main(int argc, char** argv) {
    const auto firstPaintStamp = StartFirstPaintStamp();
    const auto options = Linux::HostOptions::Parse(argc, argv);
    Linux::ApplicationOptions applicationOptions;
    applicationOptions.Automation = options.Automation;
    Linux::LinuxApplication application(applicationOptions);

    const std::string server = ServerBaseAddress();
    HostCompositionOptions composition;
    composition.ServerBaseAddress = server;
    composition.ConfigureServices = [&](Runtime::ServiceCollection& services) {
        WindowRegistrations::Add(services, application, server);
    };
    HostApp host = HostComposition::CreateHostApp(std::move(composition));
    const auto& services = host.Services;

    std::unique_ptr<App> app;
    std::unique_ptr<Linux::ComponentPageHost> components;
    const int status = application.Run(options.Remaining.front(), [&](Linux::LinuxApplication&) {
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
        page.View.BinaryData = services->GetRequiredService<Components::BinaryDataRegistry>();
        page.View.Launcher = services->GetRequiredService<Linux::BrowserLauncher>();
        page.View.Automation = options.Automation;
        page.View.Stamp = firstPaintStamp;
        page.View.MockCaptureDevices =
            Linux::AudioTestSource::FromEnvironment() == Linux::AudioTestSource::Kind::PageDevices;
        app->CreateWindow(application, std::move(page));
        auto& view = app->Page()->View();
        components = std::make_unique<Linux::ComponentPageHost>(
            view, application.UiDispatcher(), services, [](Components::Renderer& renderer) {
                renderer.AddRootComponent<Desktop::Components::Routes>();
            });
        view.LoadStartPage();
        StartTrayService(services, application.UiDispatcher());
    });
    components.reset();
    return status;
}
