#pragma once

#include <string>

namespace boost::json {
class object;
}

namespace Velmora::Components {

struct EventArgs;
struct MouseEventArgs;
struct PointerEventArgs;
struct WheelEventArgs;
struct KeyboardEventArgs;
struct ChangeEventArgs;
struct FocusEventArgs;
struct ScrollEventArgs;
struct ProgressEventArgs;

// The arguments of one page event as the page sent them (a JSON object), read into a typed
// argument class by ReadEventArgs when a handler is invoked.
class EventPayload {
public:
    explicit EventPayload(const boost::json::object& arguments) : arguments_(arguments) {}

    const boost::json::object& Arguments() const { return arguments_; }

private:
    const boost::json::object& arguments_;
};

// Reads the typed arguments of an event; specialised for every argument class a handler can
// take. Missing or mistyped members keep their defaults.
template <class T>
T ReadEventArgs(const EventPayload& payload);

template <>
EventArgs ReadEventArgs<EventArgs>(const EventPayload& payload);
template <>
MouseEventArgs ReadEventArgs<MouseEventArgs>(const EventPayload& payload);
template <>
PointerEventArgs ReadEventArgs<PointerEventArgs>(const EventPayload& payload);
template <>
WheelEventArgs ReadEventArgs<WheelEventArgs>(const EventPayload& payload);
template <>
KeyboardEventArgs ReadEventArgs<KeyboardEventArgs>(const EventPayload& payload);
template <>
ChangeEventArgs ReadEventArgs<ChangeEventArgs>(const EventPayload& payload);
template <>
FocusEventArgs ReadEventArgs<FocusEventArgs>(const EventPayload& payload);
template <>
ScrollEventArgs ReadEventArgs<ScrollEventArgs>(const EventPayload& payload);
template <>
ProgressEventArgs ReadEventArgs<ProgressEventArgs>(const EventPayload& payload);

}  // namespace Velmora::Components
