/*
 * Turns the JSON arguments of a page event into the typed class a handler takes. Each
 * specialisation of ReadEventArgs default-constructs its result, fills the shared members through
 * ReadBase or ReadMouse, then adds its own. Values pass through the Read overloads, which the
 * compiler picks by the type of the target field, so changing a field's type also changes which
 * JSON values it accepts. A member that is absent or of another JSON kind leaves the field as
 * constructed.
 */
#include <boost/json.hpp>

#include "components/ChangeEventArgs.h"
#include "components/EventPayload.h"
#include "components/FocusEventArgs.h"
#include "components/KeyboardEventArgs.h"
#include "components/PointerEventArgs.h"
#include "components/ProgressEventArgs.h"
#include "components/ScrollEventArgs.h"
#include "components/WheelEventArgs.h"

namespace Velmora::Components {

namespace json = boost::json;

namespace {

// The JSON string is copied, so the arguments stay valid after the payload's object is gone.
void Read(const json::object& o, std::string_view name, std::string& target) {
    if (auto* v = o.if_contains(name); v && v->is_string()) target = std::string(v->get_string());
}

// Being no template, this overload wins over the integer one below for bool fields, although bool
// is an integral type too. A JSON 1 or "true" is not accepted as true.
void Read(const json::object& o, std::string_view name, bool& target) {
    if (auto* v = o.if_contains(name); v && v->is_bool()) target = v->get_bool();
}

// is_number() holds for all three numeric kinds of Boost.JSON, so an integer such as 12 is stored
// as 12.0.
void Read(const json::object& o, std::string_view name, double& target) {
    if (auto* v = o.if_contains(name); v && v->is_number()) target = v->to_number<double>();
}

// Takes a number only when the field's type can hold it exactly: 3 and 3.0 both give 3, while 1.5,
// a value out of range, or -1 for an unsigned field leaves the target alone.
template <class Integer>
requires std::is_integral_v<Integer>
void Read(const json::object& o, std::string_view name, Integer& target) {
    auto* v = o.if_contains(name);
    if (!v || !v->is_number()) return;
    // With an error code the conversion reports an inexact or oversized number instead of
    // throwing, and the target is assigned only on success.
    boost::system::error_code error;
    auto value = v->to_number<Integer>(error);
    if (!error) target = value;
}

void ReadBase(const json::object& o, EventArgs& args) {
    Read(o, "type", args.Type);
}

// Takes the base class by reference, so the pointer and wheel readers pass their derived objects
// here and add only their own members.
void ReadMouse(const json::object& o, MouseEventArgs& args) {
    ReadBase(o, args);
    Read(o, "clientX", args.ClientX);
    Read(o, "clientY", args.ClientY);
    Read(o, "screenX", args.ScreenX);
    Read(o, "screenY", args.ScreenY);
    Read(o, "offsetX", args.OffsetX);
    Read(o, "offsetY", args.OffsetY);
    Read(o, "pageX", args.PageX);
    Read(o, "pageY", args.PageY);
    Read(o, "detail", args.Detail);
    // Button fields go through the integer overload; the coordinates above use the one for double
    // and keep fractions.
    Read(o, "button", args.Button);
    Read(o, "buttons", args.Buttons);
    Read(o, "ctrlKey", args.CtrlKey);
    Read(o, "shiftKey", args.ShiftKey);
    Read(o, "altKey", args.AltKey);
    Read(o, "metaKey", args.MetaKey);
}

}  // namespace

template <>
EventArgs ReadEventArgs<EventArgs>(const EventPayload& payload) {
    EventArgs args;
    ReadBase(payload.Arguments(), args);
    return args;
}

template <>
MouseEventArgs ReadEventArgs<MouseEventArgs>(const EventPayload& payload) {
    MouseEventArgs args;
    ReadMouse(payload.Arguments(), args);
    return args;
}

template <>
PointerEventArgs ReadEventArgs<PointerEventArgs>(const EventPayload& payload) {
    const auto& o = payload.Arguments();
    PointerEventArgs args;
    ReadMouse(o, args);
    Read(o, "pointerId", args.PointerId);
    Read(o, "width", args.Width);
    Read(o, "height", args.Height);
    Read(o, "pressure", args.Pressure);
    Read(o, "tiltX", args.TiltX);
    Read(o, "tiltY", args.TiltY);
    Read(o, "pointerType", args.PointerType);
    Read(o, "isPrimary", args.IsPrimary);
    return args;
}

template <>
WheelEventArgs ReadEventArgs<WheelEventArgs>(const EventPayload& payload) {
    const auto& o = payload.Arguments();
    WheelEventArgs args;
    ReadMouse(o, args);
    Read(o, "deltaX", args.DeltaX);
    Read(o, "deltaY", args.DeltaY);
    Read(o, "deltaZ", args.DeltaZ);
    Read(o, "deltaMode", args.DeltaMode);
    return args;
}

// Keyboard arguments do not derive from the mouse class, so the four modifier keys are read again
// here.
template <>
KeyboardEventArgs ReadEventArgs<KeyboardEventArgs>(const EventPayload& payload) {
    const auto& o = payload.Arguments();
    KeyboardEventArgs args;
    ReadBase(o, args);
    Read(o, "key", args.Key);
    Read(o, "code", args.Code);
    Read(o, "location", args.Location);
    Read(o, "repeat", args.Repeat);
    Read(o, "ctrlKey", args.CtrlKey);
    Read(o, "shiftKey", args.ShiftKey);
    Read(o, "altKey", args.AltKey);
    Read(o, "metaKey", args.MetaKey);
    return args;
}

// Reads the new value and any chosen files independently, so one event can fill both, either or
// neither.
template <>
ChangeEventArgs ReadEventArgs<ChangeEventArgs>(const EventPayload& payload) {
    const auto& o = payload.Arguments();
    ChangeEventArgs args;
    ReadBase(o, args);
    // The value keeps the kind the page sent, boolean or string. A number, null, array or object
    // leaves Value unset by this code.
    if (auto* value = o.if_contains("value")) {
        if (value->is_bool()) args.Value = value->get_bool();
        if (value->is_string()) args.Value = std::string(value->get_string());
    }
    if (auto* files = o.if_contains("files"); files && files->is_array()) {
        // Entries that are not objects are skipped without leaving a gap: [{"name":"a.txt"}, null,
        // {"name":"b.txt"}] gives two files, so an index in Files need not equal the index in the
        // page's array.
        for (const auto& item : files->get_array()) {
            if (!item.is_object()) continue;
            // A fresh object for each entry keeps a missing member from inheriting the previous
            // file's value.
            BrowserFileInfo file;
            Read(item.get_object(), "name", file.Name);
            Read(item.get_object(), "size", file.Size);
            Read(item.get_object(), "type", file.ContentType);
            Read(item.get_object(), "lastModified", file.LastModified);
            args.Files.push_back(std::move(file));
        }
    }
    return args;
}

template <>
FocusEventArgs ReadEventArgs<FocusEventArgs>(const EventPayload& payload) {
    FocusEventArgs args;
    ReadBase(payload.Arguments(), args);
    return args;
}

template <>
ScrollEventArgs ReadEventArgs<ScrollEventArgs>(const EventPayload& payload) {
    const auto& o = payload.Arguments();
    ScrollEventArgs args;
    ReadBase(o, args);
    Read(o, "scrollTop", args.ScrollTop);
    Read(o, "scrollLeft", args.ScrollLeft);
    Read(o, "scrollHeight", args.ScrollHeight);
    Read(o, "scrollWidth", args.ScrollWidth);
    Read(o, "clientHeight", args.ClientHeight);
    Read(o, "clientWidth", args.ClientWidth);
    return args;
}

template <>
ProgressEventArgs ReadEventArgs<ProgressEventArgs>(const EventPayload& payload) {
    const auto& o = payload.Arguments();
    ProgressEventArgs args;
    ReadBase(o, args);
    Read(o, "lengthComputable", args.LengthComputable);
    Read(o, "loaded", args.Loaded);
    Read(o, "total", args.Total);
    return args;
}

}  // namespace Velmora::Components
