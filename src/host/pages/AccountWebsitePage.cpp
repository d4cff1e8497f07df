/*
 * Runs one flow of the account website in a native page. OptionsFor builds the options from the
 * website and a path, and the constructor passes the browser view its share and subscribes to the
 * navigation events. A navigation's start shows the spinner; its finish hides it and compares the
 * reached address with the end-of-flow address, where a match pops the window's page stack.
 */
#include "host/pages/AccountWebsitePage.h"

#include "host/pages/AccountWebsite.h"
#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Host::Pages {

Linux::BrowserPageOptions AccountWebsitePage::ViewOptions(
    const AccountWebsitePageOptions& options) {
    Linux::BrowserPageOptions view;
    view.StartAddress = options.StartAddress;
    view.InCard = options.InCard;
    view.SiteOrigin = options.SiteOrigin;
    view.Launcher = options.Launcher;
    return view;
}

AccountWebsitePageOptions AccountWebsitePage::OptionsFor(
    const AccountWebsite& website, std::string_view path, std::string title, bool inCard,
    std::shared_ptr<Linux::BrowserLauncher> launcher,
    std::shared_ptr<Shared::Services::IWindowServices> window) {
    return {.Title = std::move(title),
            .StartAddress = website.AddressOf(path),
            .EndOfFlowAddress = website.EndOfFlowAddress(),
            .SiteOrigin = website.Origin(),
            .InCard = inCard,
            .Launcher = std::move(launcher),
            .Window = std::move(window)};
}

// The base class is initialised before options_, so ViewOptions reads `options` before it is moved
// from.
AccountWebsitePage::AccountWebsitePage(AccountWebsitePageOptions options)
    : BrowserPage(ViewOptions(options)), options_(std::move(options)) {
    SetTitle(options_.Title);
    SetBackgroundGradient("#0D5384", "#007CB2");
    // A card starts fully transparent and relies on OnAppearing to fade it in.
    if (options_.InCard) SetContentOpacity(0);
    navigating_ = NavigationStarted.Subscribe([this] { ShowSpinnerWithTimeout(); });
    navigated_ =
        NavigationFinished.Subscribe([this](const std::string& reached) { OnNavigated(reached); });
    // Covers the first load without waiting for a NavigationStarted event.
    ShowSpinnerWithTimeout();
}

AccountWebsitePage::~AccountWebsitePage() {
    *alive_ = false;
}

void AccountWebsitePage::OnAppearing() {
    if (options_.InCard) FadeInContent(FadeInDuration);
}

// Every show adds a timer and none is cancelled: a timer of an earlier load may hide the spinner
// of a later one, which then only shows the view a little earlier.
void AccountWebsitePage::ShowSpinnerWithTimeout() {
    ShowSpinner();
    Runtime::Dispatcher* dispatcher = Runtime::Dispatcher::Current();
    // Without a dispatcher on this thread there is no timeout, and the spinner stays until a
    // navigation finishes.
    if (dispatcher == nullptr) return;
    // The timer can fire after the page is destroyed, so it holds the flag weakly and checks it
    // before touching `this`.
    dispatcher->PostAfter(SpinnerTimeout, [this, alive = std::weak_ptr<bool>(alive_)] {
        const auto living = alive.lock();
        if (living && *living && IsSpinnerRunning()) HideSpinner();
    });
}

void AccountWebsitePage::OnNavigated(const std::string& reached) {
    HideSpinner();
    // Any other address, an empty one included, leaves the page open for the next step of the
    // flow.
    if (!AccountWebsite::IsEndOfFlow(reached, options_.EndOfFlowAddress)) return;
    if (options_.Window) {
        Runtime::FireAndForget(options_.Window->PopToRootAsync(), "closing the account page");
    }
}

}  // namespace Velmora::Host::Pages
