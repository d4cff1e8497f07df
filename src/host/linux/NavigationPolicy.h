#pragma once

#include <string_view>

namespace Velmora::Host::Linux {

// A navigation of the view itself (a link, a form, a script, a redirect) or a request for a new
// window (target=_blank, window.open).
enum class NavigationTarget { CurrentView, NewWindow };
enum class NavigationVerdict { Allow, OpenInBrowser, Refuse };

// Where a web view may go. The app's view never leaves the app: https links and new windows go
// to the system browser, anything else is refused. A plain view (the account website pages)
// browses https only and sends new windows to the system browser.
class NavigationPolicy {
public:
    static NavigationVerdict ForAppView(std::string_view uri, NavigationTarget target);
    static NavigationVerdict ForBrowserView(std::string_view uri, NavigationTarget target);

    // Whether `uri` is a document of the app itself.
    static bool IsAppAddress(std::string_view uri);
};

}  // namespace Velmora::Host::Linux
