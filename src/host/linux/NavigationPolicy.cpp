#include "host/linux/NavigationPolicy.h"

#include "host/linux/AppAddresses.h"
#include "host/linux/UriParts.h"

namespace Velmora::Host::Linux {

namespace {

bool IsHttps(const UriParts& parts) {
    return parts.Scheme == "https" && !parts.Host.empty();
}

// Data the app made with URL.createObjectURL ("blob:app://velmora/<uuid>"): saving it through a
// download link is a navigation to it, and it stays within the app's origin.
bool IsAppBlob(const UriParts& parts) {
    return parts.Scheme == "blob" && NavigationPolicy::IsAppAddress(parts.Path);
}

}  // namespace

bool NavigationPolicy::IsAppAddress(std::string_view uri) {
    const auto parts = UriParts::Parse(uri);
    return parts && parts->Scheme == AppAddresses::Scheme && parts->Host == AppAddresses::Host &&
           !parts->Port;
}

NavigationVerdict NavigationPolicy::ForAppView(std::string_view uri, NavigationTarget target) {
    const auto parts = UriParts::Parse(uri);
    if (!parts) return NavigationVerdict::Refuse;
    if (target == NavigationTarget::CurrentView && (IsAppAddress(uri) || IsAppBlob(*parts))) {
        return NavigationVerdict::Allow;
    }
    return IsHttps(*parts) ? NavigationVerdict::OpenInBrowser : NavigationVerdict::Refuse;
}

NavigationVerdict NavigationPolicy::ForBrowserView(std::string_view uri, NavigationTarget target) {
    const auto parts = UriParts::Parse(uri);
    if (!parts) return NavigationVerdict::Refuse;
    if (target == NavigationTarget::NewWindow) {
        return IsHttps(*parts) ? NavigationVerdict::OpenInBrowser : NavigationVerdict::Refuse;
    }
    if (IsHttps(*parts) || (parts->Scheme == "about" && parts->Path == "blank")) {
        return NavigationVerdict::Allow;
    }
    return NavigationVerdict::Refuse;
}

}  // namespace Velmora::Host::Linux
