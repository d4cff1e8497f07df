/*
 * Turns event argument objects into JSON text. Two helpers build the members that several events
 * share, and the ToJson overloads add their own before serializing. Members are copied by hand, so
 * a new field of an argument type reaches the JSON only once it is added here.
 */
#include "components/testing/EventArgsWriter.h"

#include <boost/json.hpp>

namespace Velmora::Components::Testing {

namespace json = boost::json;

namespace {

json::object Base(const EventArgs& args) {
    json::object o;
    // Written first, and boost::json objects keep insertion order, so the type leads the text.
    o["type"] = args.Type;
    return o;
}

// Shared by the mouse, pointer and wheel overloads, so a member added here appears in all three.
// It returns the object rather than text so that they can extend it.
json::object Mouse(const MouseEventArgs& args) {
    json::object o = Base(args);
    o["clientX"] = args.ClientX;
    o["clientY"] = args.ClientY;
    o["screenX"] = args.ScreenX;
    o["screenY"] = args.ScreenY;
    o["offsetX"] = args.OffsetX;
    o["offsetY"] = args.OffsetY;
    o["pageX"] = args.PageX;
    o["pageY"] = args.PageY;
    o["detail"] = args.Detail;
    o["button"] = args.Button;
    o["buttons"] = args.Buttons;
    o["ctrlKey"] = args.CtrlKey;
    o["shiftKey"] = args.ShiftKey;
    o["altKey"] = args.AltKey;
    o["metaKey"] = args.MetaKey;
    return o;
}

}  // namespace

std::string EventArgsWriter::ToJson(const EventArgs& args) {
    return json::serialize(Base(args));
}

std::string EventArgsWriter::ToJson(const MouseEventArgs& args) {
    return json::serialize(Mouse(args));
}

std::string EventArgsWriter::ToJson(const PointerEventArgs& args) {
    json::object o = Mouse(args);
    o["pointerId"] = args.PointerId;
    o["width"] = args.Width;
    o["height"] = args.Height;
    o["pressure"] = args.Pressure;
    o["tiltX"] = args.TiltX;
    o["tiltY"] = args.TiltY;
    o["pointerType"] = args.PointerType;
    o["isPrimary"] = args.IsPrimary;
    return json::serialize(o);
}

std::string EventArgsWriter::ToJson(const WheelEventArgs& args) {
    json::object o = Mouse(args);
    o["deltaX"] = args.DeltaX;
    o["deltaY"] = args.DeltaY;
    o["deltaZ"] = args.DeltaZ;
    o["deltaMode"] = args.DeltaMode;
    return json::serialize(o);
}

std::string EventArgsWriter::ToJson(const KeyboardEventArgs& args) {
    json::object o = Base(args);
    o["key"] = args.Key;
    o["code"] = args.Code;
    o["location"] = args.Location;
    o["repeat"] = args.Repeat;
    o["ctrlKey"] = args.CtrlKey;
    o["shiftKey"] = args.ShiftKey;
    o["altKey"] = args.AltKey;
    o["metaKey"] = args.MetaKey;
    return json::serialize(o);
}

std::string EventArgsWriter::ToJson(const ChangeEventArgs& args) {
    json::object o = Base(args);
    // The JSON type follows the variant: a string stays a string, while a bool is written as true
    // or false rather than as text.
    if (const auto* text = std::get_if<std::string>(&args.Value)) {
        o["value"] = *text;
    } else {
        o["value"] = std::get<bool>(args.Value);
    }
    // Without files the key is left out rather than written as an empty array.
    if (!args.Files.empty()) {
        json::array files;
        for (const auto& file : args.Files) {
            // Each entry describes the file only; its contents aren't in the JSON.
            files.push_back(json::object{{"name", file.Name},
                                         {"size", file.Size},
                                         {"type", file.ContentType},
                                         {"lastModified", file.LastModified}});
        }
        o["files"] = std::move(files);
    }
    return json::serialize(o);
}

// Gives the same text as the EventArgs overload: no other focus member is written.
std::string EventArgsWriter::ToJson(const FocusEventArgs& args) {
    return json::serialize(Base(args));
}

std::string EventArgsWriter::ToJson(const ScrollEventArgs& args) {
    json::object o = Base(args);
    o["scrollTop"] = args.ScrollTop;
    o["scrollLeft"] = args.ScrollLeft;
    o["scrollHeight"] = args.ScrollHeight;
    o["scrollWidth"] = args.ScrollWidth;
    o["clientHeight"] = args.ClientHeight;
    o["clientWidth"] = args.ClientWidth;
    return json::serialize(o);
}

std::string EventArgsWriter::ToJson(const ProgressEventArgs& args) {
    json::object o = Base(args);
    o["lengthComputable"] = args.LengthComputable;
    o["loaded"] = args.Loaded;
    o["total"] = args.Total;
    return json::serialize(o);
}

}  // namespace Velmora::Components::Testing
