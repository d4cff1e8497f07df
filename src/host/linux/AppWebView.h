#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "components/interop/BinaryDataRegistry.h"
#include "host/linux/AppAddresses.h"
#include "host/linux/AssetCatalog.h"
#include "host/linux/BrowserLauncher.h"
#include "host/linux/DisplayTheme.h"
#include "host/linux/FirstPaintStamp.h"
#include "host/linux/MicrophoneGate.h"
#include "host/linux/WebBridge.h"
#include "runtime/tasks/Event.h"

namespace Velmora::Host::Linux {

struct AppWebViewOptions {
    // The page's files, served from the app's scheme.
    std::shared_ptr<const AssetCatalog> Assets;
    std::string StartPage = std::string(AppAddresses::StartPage);
    // The API origin is the only other origin the page may connect to.
    std::string ApiBaseAddress;
    // The origins the page may load images from besides the app (none: the API origin).
    std::vector<std::string> ImageOrigins;
    // Binary data handed to the page, served from the app's scheme; a new registry when empty.
    std::shared_ptr<Components::BinaryDataRegistry> BinaryData;
    // Opens https links and new-window requests of the page (shared by every view, for one
    // limit on launches).
    std::shared_ptr<BrowserLauncher> Launcher;
    // Open while the page may be granted the microphone (none: never).
    std::shared_ptr<MicrophoneGate> Microphone;
    // The view can be driven by WebKitWebDriver (--automation).
    bool Automation = false;
    // The page's microphone and camera are WebKit's generated capture devices (with Automation
    // only: for tests of the page's recorder on machines without a capture device).
    bool MockCaptureDevices = false;
    // Audio and video may start without a user gesture.
    bool PlayMediaWithoutUserGesture = true;
    // Where downloads started by the page are saved; empty: the user's download folder.
    std::filesystem::path DownloadFolder;
    // The start-up stamps the page reports (docs/performance.md); none when empty.
    std::shared_ptr<FirstPaintStamp> Stamp;
    // The member's display theme: the page is served with it, the view's background follows it
    // and the page's theme functions keep it. Without one the page keeps no theme.
    std::shared_ptr<DisplayTheme> Theme;
};

// The web view that shows the app's page: served from the app's scheme under a strict
// content-security policy, kept inside the app by the navigation policy, connected to C++
// through the bridge. A reload or a crashed web process ends the bridge's connection; after a
// crash the page is loaded again.
class AppWebView {
public:
    explicit AppWebView(AppWebViewOptions options);
    ~AppWebView();
    AppWebView(const AppWebView&) = delete;
    AppWebView& operator=(const AppWebView&) = delete;

    WebBridge& Bridge();
    Components::BinaryDataRegistry& BinaryData();
    // The address at which the page fetches an entry of the binary data registry.
    static std::string BinaryDataAddress(std::string_view token);

    // Loads the start page (again).
    void LoadStartPage();
    std::string CurrentAddress() const;

    // Ends the page's web process as a crash would (the page is then re-created); for tests of
    // that recovery.
    void TerminateWebProcess();

    // Raised for the page's close request (window.close(), the end of a WebDriver session).
    Runtime::Event<> CloseRequested;

private:
    friend class NativeAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Velmora::Host::Linux
