#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "host/linux/BrowserLauncher.h"
#include "host/linux/NativePage.h"
#include "runtime/tasks/Event.h"

namespace Velmora::Host::Linux {

struct BrowserPageOptions {
    std::string StartAddress;
    // A rounded card in a padded column (the view with a fixed height), else the view fills
    // the page.
    bool InCard = false;
    std::string CardColor = "white";
    int CardCornerRadius = 16;
    int CardViewHeight = 500;
    std::string ViewBackgroundColor = "white";
    std::string SpinnerColor = "#FF6C0C";
    int SpinnerSize = 60;
    // When set ("https://account.example.org"), the view stays on this origin and other https
    // addresses go to the system browser; else it browses any https address.
    std::string SiteOrigin;
    // Opens new-window requests of the website.
    std::shared_ptr<BrowserLauncher> Launcher;
};

// A native page showing a website (https only) in a plain web view with a spinner over it. It
// has no bridge and no access to the app's page.
class BrowserPage : public NativePage {
public:
    explicit BrowserPage(BrowserPageOptions options);
    ~BrowserPage() override;

    void Load(const std::string& address);
    std::string CurrentAddress() const;

    // A navigation of the view started, or ended (successfully or not) at the given address
    // (empty when there is none).
    Runtime::Event<> NavigationStarted;
    Runtime::Event<std::string> NavigationFinished;

    void ShowSpinner();
    void HideSpinner();
    bool IsSpinnerRunning() const;

    // Fades the card (or the view) from its current opacity to fully opaque.
    void SetContentOpacity(double opacity);
    void FadeInContent(std::chrono::milliseconds duration);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Velmora::Host::Linux
