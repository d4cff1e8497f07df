/*
 * Grants a request when it is for the microphone, the gate is open and the page is the app's.
 */
#include "host/linux/PermissionPolicy.h"

#include "host/linux/NavigationPolicy.h"

namespace Velmora::Host::Linux {

bool PermissionPolicy::Allows(PermissionKind kind, std::string_view pageUri,
                              bool microphoneGateOpen) {
    return kind == PermissionKind::Microphone && microphoneGateOpen &&
           NavigationPolicy::IsAppAddress(pageUri);
}

}  // namespace Velmora::Host::Linux
