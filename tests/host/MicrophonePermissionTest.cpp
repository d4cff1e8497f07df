// The app view's microphone permission in a real web view on a private X display (not driven by
// WebDriver, whose session answers the page's requests itself): the page's request for the
// microphone (WebKit's generated capture devices) is granted only while the host's gate is open,
// also after an earlier grant.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "host/linux/AppWebView.h"
#include "host/linux/AssetCatalog.h"
#include "host/linux/MicrophoneGate.h"
#include "host/linux/native/NativeAccess.h"

namespace Velmora::Host::Linux {
namespace {

constexpr std::string_view kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>loading</title><script src="microphone.js" defer></script>
</head><body></body></html>)";
// ask(n): asks for the microphone and writes the outcome and n into the title.
constexpr std::string_view kScript = R"(
window.ask = (n) => navigator.mediaDevices.getUserMedia({ audio: true }).then(
  (stream) => { stream.getTracks().forEach((track) => track.stop()); document.title = n + ' granted'; },
  (error) => { document.title = n + ' ' + error.name; });
document.title = 'ready';
)";

constexpr auto kPatience = std::chrono::seconds(60);

class MicrophonePermissionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

    void SetUp() override {
        auto assets = std::make_shared<AssetCatalog>();
        assets->Add("/microphone.html", kPage);
        assets->Add("/microphone.js", kScript);
        AppWebViewOptions options;
        options.Assets = assets;
        options.StartPage = "app://velmora/microphone.html";
        options.ApiBaseAddress = "http://127.0.0.1:9/";
        options.Microphone = gate;
        // WebKit's generated microphone (it needs the automation build; no WebDriver attaches).
        options.Automation = true;
        options.MockCaptureDevices = true;
        view = std::make_unique<AppWebView>(std::move(options));
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(NativeAccess::View(*view)));
        gtk_widget_show_all(window);
        gtk_window_present(GTK_WINDOW(window));
        view->LoadStartPage();
        RunUntil("the page", [&] { return Title() == "ready"; });
    }

    void TearDown() override {
        view.reset();
        gtk_widget_destroy(window);
    }

    std::string Title() {
        const gchar* title = webkit_web_view_get_title(NativeAccess::View(*view));
        return title != nullptr ? title : "";
    }

    static void RunUntil(const std::string& what, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "waiting for " << what;
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(1000);
        }
    }

    // The page's answer to its n-th request for the microphone.
    std::string Ask(int n) {
        const std::string script = "ask(" + std::to_string(n) + ")";
        webkit_web_view_evaluate_javascript(NativeAccess::View(*view), script.c_str(), -1, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
        const std::string prefix = std::to_string(n) + " ";
        RunUntil("the answer to request " + std::to_string(n),
                 [&] { return Title().starts_with(prefix); });
        return Title().substr(prefix.size());
    }

    std::shared_ptr<MicrophoneGate> gate = std::make_shared<MicrophoneGate>();
    std::unique_ptr<AppWebView> view;
    GtkWidget* window = nullptr;
};

TEST_F(MicrophonePermissionTest, GrantsTheMicrophoneOnlyWhileTheGateIsOpen) {
    const struct {
        bool Open;
        const char* Answer;
    } steps[] = {
        {false, "NotAllowedError"},
        {true, "granted"},
        {false, "NotAllowedError"},  // an earlier grant is not kept for the page
        {true, "granted"},
    };
    int n = 0;
    for (const auto& step : steps) {
        ++n;
        if (step.Open) {
            gate->Open();
        } else {
            gate->Close();
        }
        EXPECT_EQ(Ask(n), step.Answer) << "request " << n;
    }
}

}  // namespace
}  // namespace Velmora::Host::Linux
