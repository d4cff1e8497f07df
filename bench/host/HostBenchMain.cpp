// The end-to-end benchmark app: the client's window, web view and component host with the
// benchmark's table component, and a vanilla JavaScript twin of it served from the same origin.
// Modes (--mode): startup (quit at the first paint of the root component), memory (measure the
// process tree at idle, then quit), full (time the operations on both pages, then quit). Lines
// starting with "BENCH-" on standard output carry the results for run-host-bench.mjs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "bench/BenchPageFiles.h"
#include "components/Renderer.h"
#include "host/BenchTable.h"
#include "host/ProcessTreeMemory.h"
#include "host/linux/AppWebViewPage.h"
#include "host/linux/BrowserLauncher.h"
#include "host/linux/ComponentPageHost.h"
#include "host/linux/GioUriLauncher.h"
#include "host/linux/LinuxApplication.h"
#include "web/AppPageFiles.h"

using namespace Velmora::Host::Linux;

namespace {

Velmora::Runtime::Task<std::string> Reply(std::string json = "{}") {
    return Velmora::Runtime::Task<std::string>::FromResult(std::move(json));
}

// Intervals between the arrivals of consecutive pings: each is one trip C++ -> page -> C++ of
// the page's ping loop, measured with the host's clock (the page's clock is coarsened to 1 ms).
std::string RoundTripJson(const std::vector<std::chrono::steady_clock::time_point>& arrivals) {
    std::vector<double> micros;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        micros.push_back(
            std::chrono::duration<double, std::micro>(arrivals[i] - arrivals[i - 1]).count());
    }
    if (micros.empty()) return "{}";
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double fraction) {
        const auto index = static_cast<std::size_t>(fraction * static_cast<double>(micros.size()));
        return micros[std::min(index, micros.size() - 1)];
    };
    return "{\"medianUs\":" + std::to_string(at(0.5)) + ",\"p99Us\":" + std::to_string(at(0.99)) +
           ",\"samples\":" + std::to_string(micros.size()) + "}";
}

std::string ModeOf(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--mode") == 0) return argv[i + 1];
    }
    return "full";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = ModeOf(argc, argv);
    ApplicationOptions applicationOptions;
    applicationOptions.ApplicationId = "org.velmora.HostBench";
    applicationOptions.Automation = true;  // its own instance, never handed to another
    LinuxApplication application(applicationOptions);
    std::shared_ptr<AppWebViewPage> root;
    std::unique_ptr<ComponentPageHost> components;
    std::vector<std::chrono::steady_clock::time_point> pingArrivals;

    const int status = application.Run(argv[0], [&](LinuxApplication& app) {
        auto assets = std::make_shared<AssetCatalog>();
        assets->AddAll(Velmora::Web::AppPage::Files());
        assets->AddAll(Velmora::Bench::BenchPages::Files());
        AppWebViewOptions options;
        options.Assets = assets;
        options.StartPage = "app://velmora/framework.html?mode=" + mode;
        options.ApiBaseAddress = "http://127.0.0.1:5080/";
        options.Launcher = std::make_shared<BrowserLauncher>(std::make_shared<GioUriLauncher>());
        root = std::make_shared<AppWebViewPage>(std::move(options));
        auto& view = root->View();
        auto& bridge = view.Bridge();

        bridge.SetHandler("bench.ping", [&pingArrivals](std::string) {
            pingArrivals.push_back(std::chrono::steady_clock::now());
            return Reply();
        });
        bridge.SetHandler("bench.firstPaint", [&app, mode](std::string payload) {
            std::cout << "BENCH-FIRST-PAINT " << payload << std::endl;
            if (mode == "startup") app.Quit();
            if (mode == "memory") {
                // Idle first: the page has settled, caches have been trimmed by then.
                app.UiDispatcher().PostAfter(std::chrono::seconds(3), [&app] {
                    std::cout << "BENCH-MEMORY " << Velmora::Bench::ProcessTreeMemoryJson(getpid())
                              << std::endl;
                    app.Quit();
                });
            }
            return Reply();
        });
        bridge.SetHandler("bench.results", [&app, &pingArrivals](std::string payload) {
            std::cout << "BENCH-RESULT " << payload << std::endl;
            if (!pingArrivals.empty()) {
                std::cout << "BENCH-ROUNDTRIP " << RoundTripJson(pingArrivals) << std::endl;
                pingArrivals.clear();
            }
            if (payload.find("\"implementation\":\"vanilla\"") != std::string::npos) app.Quit();
            return Reply();
        });
        bridge.SetHandler("bench.failed", [&app](std::string payload) {
            std::cout << "BENCH-FAILED " << payload << std::endl;
            app.Quit();
            return Reply();
        });
        components = std::make_unique<ComponentPageHost>(
            view, app.UiDispatcher(), nullptr, [&view](Velmora::Components::Renderer& renderer) {
                if (view.CurrentAddress().find("/framework.html") == std::string::npos) return;
                renderer.AddRootComponent<Velmora::Bench::BenchTable>();
            });
        MainWindowOptions windowOptions;
        windowOptions.Title = "Velmora benchmark";
        auto& window = app.CreateMainWindow(windowOptions);
        window.SetRootPage(root);
        window.Show();
        view.LoadStartPage();
    });
    components.reset();
    return status;
}
