/*
 * Declares a stateless JSON writer with one overload per event argument type, chosen at compile
 * time.
 */
#pragma once

#include <string>

#include "components/ChangeEventArgs.h"
#include "components/FocusEventArgs.h"
#include "components/KeyboardEventArgs.h"
#include "components/PointerEventArgs.h"
#include "components/ProgressEventArgs.h"
#include "components/ScrollEventArgs.h"
#include "components/WheelEventArgs.h"

namespace Velmora::Components::Testing {

// Writes event arguments as the page sends them (JSON objects with the DOM's member names).
class EventArgsWriter {
public:
    // The static type decides: a WheelEventArgs passed through a MouseEventArgs reference loses
    // its delta members, and through an EventArgs reference everything but the type.
    static std::string ToJson(const EventArgs& args);
    static std::string ToJson(const MouseEventArgs& args);
    static std::string ToJson(const PointerEventArgs& args);
    static std::string ToJson(const WheelEventArgs& args);
    static std::string ToJson(const KeyboardEventArgs& args);
    static std::string ToJson(const ChangeEventArgs& args);
    static std::string ToJson(const FocusEventArgs& args);
    static std::string ToJson(const ScrollEventArgs& args);
    static std::string ToJson(const ProgressEventArgs& args);
};

}  // namespace Velmora::Components::Testing
