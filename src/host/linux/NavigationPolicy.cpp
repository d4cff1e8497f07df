/*
 * Turns an address and a target into a verdict for three kinds of web view. Each verdict method
 * first refuses an address that does not parse. The app and site views then pass on what they may
 * not show to the system browser if BrowserLauncher accepts it; the browser view does so for new
 * windows alone.
 */
#include "host/linux/NavigationPolicy.h"

#include "host/linux/AppAddresses.h"
#include "host/linux/BrowserLauncher.h"
#include "host/linux/UriParts.h"

namespace Velmora::Host::Linux {

bool NavigationPolicy::IsAppAddress(std::string_view uri) {
    const auto parts = UriParts::Parse(uri);
    return parts && parts->Scheme == AppAddresses::Scheme && parts->Host == AppAddresses::Host &&
           !parts->Port;
}

// Saving app data through a download link is a navigation to it, and it stays within the app's
// origin.
bool NavigationPolicy::IsAppBlob(std::string_view uri) {
    const auto parts = UriParts::Parse(uri);
    return parts && parts->Scheme == "blob" && IsAppAddress(parts->Path);
}

bool NavigationPolicy::IsFromUser(NavigationTarget target, NavigationCause cause) {
    // A redirect is ruled out first, so one that follows a real click does not count as the
    // user's.
    if (cause.Redirect || !cause.UserGesture) return false;
    return target == NavigationTarget::NewWindow || cause.LinkClick;
}

NavigationVerdict NavigationPolicy::ForAppView(std::string_view uri, NavigationTarget target) {
    const auto parts = UriParts::Parse(uri);
    if (!parts) return NavigationVerdict::Refuse;
    // An app address asked for in a new window skips this branch and depends on IsOpenable.
    if (target == NavigationTarget::CurrentView && (IsAppAddress(uri) || IsAppBlob(uri))) {
        return NavigationVerdict::Allow;
    }
    return BrowserLauncher::IsOpenable(uri) ? NavigationVerdict::OpenInBrowser
                                            : NavigationVerdict::Refuse;
}

NavigationVerdict NavigationPolicy::ForBrowserView(std::string_view uri, NavigationTarget target) {
    const auto parts = UriParts::Parse(uri);
    if (!parts) return NavigationVerdict::Refuse;
    if (target == NavigationTarget::NewWindow) {
        return BrowserLauncher::IsOpenable(uri) ? NavigationVerdict::OpenInBrowser
                                                : NavigationVerdict::Refuse;
    }
    if ((parts->Scheme == "https" && !parts->Host.empty()) ||
        (parts->Scheme == "about" && parts->Path == "blank")) {
        return NavigationVerdict::Allow;
    }
    return NavigationVerdict::Refuse;
}

NavigationVerdict NavigationPolicy::ForSiteView(std::string_view uri, NavigationTarget target,
                                                std::string_view siteOrigin) {
    const auto parts = UriParts::Parse(uri);
    if (!parts) return NavigationVerdict::Refuse;
    if (target == NavigationTarget::CurrentView) {
        if (!parts->Host.empty() && !parts->HasUserInfo && parts->Origin() == siteOrigin) {
            return NavigationVerdict::Allow;
        }
        if (parts->Scheme == "about" && parts->Path == "blank") return NavigationVerdict::Allow;
    }
    return BrowserLauncher::IsOpenable(uri) ? NavigationVerdict::OpenInBrowser
                                            : NavigationVerdict::Refuse;
}

}  // namespace Velmora::Host::Linux
