#pragma once

#include <string>

namespace Velmora::Components {

// Arguments of an event that carries nothing but its type (submit, load, input focus changes
// use their own classes). `Type` is the DOM event type, such as "submit".
struct EventArgs {
    std::string Type;
};

}  // namespace Velmora::Components
