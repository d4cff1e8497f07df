#pragma once

// Internal to velmora_host_linux.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "components/interop/BinaryDataRegistry.h"
#include "host/linux/AssetCatalog.h"
#include "host/linux/DisplayTheme.h"

namespace Velmora::Host::Linux {

// The process's one WebKit context, set up before its first web process starts: the web-process
// sandbox, the app's scheme (secure, CORS-enabled, served from the asset catalog and the page
// data store), downloads into the user's download folder, and WebDriver automation on request.
class WebKitEnvironment {
public:
    struct AppContent {
        std::shared_ptr<const AssetCatalog> Assets;
        std::shared_ptr<const Components::BinaryDataRegistry> BinaryData;
        std::string ContentSecurityPolicy;
        // The host page is served with the kept theme on its root element; none without one.
        std::shared_ptr<const DisplayTheme> Theme;
    };

    static WebKitEnvironment& Instance();

    WebKitWebContext* Context();

    // What the app's scheme serves (the latest app view's content): the page's files, and the
    // binary data handed to the page under the framework's binary path.
    void ServeApp(AppContent content);

    // The app's views: only their downloads can be saved.
    void AddAppView(WebKitWebView* view);
    void ForgetAppView(WebKitWebView* view);
    bool IsAppView(WebKitWebView* view) const;

    // Lets WebKitWebDriver drive `view`, which must be created as controlled by automation.
    void EnableAutomation(WebKitWebView* view);
    void ForgetAutomationView(WebKitWebView* view);

    // Empty: the user's download folder.
    void SetDownloadFolder(std::filesystem::path folder);
    std::filesystem::path DownloadFolder() const;

    void HandleSchemeRequest(WebKitURISchemeRequest* request);
    WebKitWebView* AutomationView() const { return automationView_; }

private:
    WebKitEnvironment() = default;
    void SetUp();
    // The host page with the kept theme on its root element, when `asset` is the host page and
    // a theme is kept.
    std::optional<std::string> ThemedHostPage(const AssetCatalog::Asset& asset) const;

    WebKitWebContext* context_ = nullptr;
    AppContent app_;
    std::set<WebKitWebView*> appViews_;
    WebKitWebView* automationView_ = nullptr;
    bool automationAllowed_ = false;
    std::filesystem::path downloadFolder_;
};

}  // namespace Velmora::Host::Linux
