/*
 * Accepts a download only if both its view and its address are the app's.
 */
#include "host/linux/DownloadPolicy.h"

#include "host/linux/NavigationPolicy.h"

namespace Velmora::Host::Linux {

bool DownloadPolicy::Accepts(bool fromAppView, std::string_view uri) {
    return fromAppView && NavigationPolicy::IsAppBlob(uri);
}

}  // namespace Velmora::Host::Linux
