#include "host/linux/PermissionPolicy.h"

#include "host/linux/NavigationPolicy.h"

namespace Velmora::Host::Linux {

bool PermissionPolicy::Allows(PermissionKind kind, std::string_view pageUri) {
    return kind == PermissionKind::Microphone && NavigationPolicy::IsAppAddress(pageUri);
}

}  // namespace Velmora::Host::Linux
