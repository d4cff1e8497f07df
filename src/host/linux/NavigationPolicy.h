#pragma once

#include <string_view>

namespace Velmora::Host::Linux {

// A navigation of the view itself (a link, a form, a script, a redirect) or a request for a new
// window (target=_blank, window.open).
enum class NavigationTarget { CurrentView, NewWindow };
enum class NavigationVerdict { Allow, OpenInBrowser, Refuse };

// How a navigation came about, as the web view reports it.
struct NavigationCause {
    bool UserGesture = false;
    bool LinkClick = false;
    bool Redirect = false;
};

// Where a web view may go. The app's view never leaves the app: https links and new windows go
// to the system browser (through BrowserLauncher, which also wants them to come from the user),
// anything else is refused. A plain view (the account website pages) browses https only and
// sends new windows to the system browser.
class NavigationPolicy {
public:
    static NavigationVerdict ForAppView(std::string_view uri, NavigationTarget target);
    static NavigationVerdict ForBrowserView(std::string_view uri, NavigationTarget target);
    // A view kept on one website (the account pages): addresses of `siteOrigin`
    // ("https://account.example.org") open in the view, other https addresses and new windows
    // go to the system browser, anything else is refused.
    static NavigationVerdict ForSiteView(std::string_view uri, NavigationTarget target,
                                         std::string_view siteOrigin);

    // Whether the user asked for the navigation: a clicked link, or a new window requested from
    // a user gesture. Redirects, scripts and refreshes are not the user's.
    static bool IsFromUser(NavigationTarget target, NavigationCause cause);

    // Whether `uri` is a document of the app itself.
    static bool IsAppAddress(std::string_view uri);
    // Whether `uri` is data the app's page made with URL.createObjectURL
    // ("blob:app://velmora/<uuid>").
    static bool IsAppBlob(std::string_view uri);
};

}  // namespace Velmora::Host::Linux
