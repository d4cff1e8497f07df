#pragma once

#include <string_view>

namespace Velmora::Host::Linux {

enum class PermissionKind { Microphone, Camera, Other };

// Which permission requests of a web view are granted: the microphone, for the app's own page
// only, and only while a recording the member started is being set up (`microphoneGateOpen`).
// Everything else is denied.
class PermissionPolicy {
public:
    static bool Allows(PermissionKind kind, std::string_view pageUri, bool microphoneGateOpen);
};

}  // namespace Velmora::Host::Linux
