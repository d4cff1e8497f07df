#pragma once

#include <cstdint>

namespace Velmora::Components {

// What the page does with an event besides sending it: preventDefault() stops the browser's
// default action; StopPropagation keeps the event from reaching the handlers of ancestors.
enum class EventFlags : std::uint8_t {
    None = 0,
    PreventDefault = 1,
    StopPropagation = 2,
};

constexpr EventFlags operator|(EventFlags a, EventFlags b) {
    return static_cast<EventFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr bool HasFlag(EventFlags flags, EventFlags flag) {
    return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(flag)) != 0;
}

}  // namespace Velmora::Components
