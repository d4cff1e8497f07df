#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "components/ElementReference.h"
#include "components/RenderKey.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

class ComponentState;
class EventPayload;

// A page event handler of one render: decodes the page's arguments and runs the callback.
struct EventHandlerBinding {
    std::function<Runtime::Task<>(const EventPayload&)> Invoke;
};

enum class FrameKind : std::uint8_t {
    Element,  // Length covers its attribute, handler and child frames
    Text,
    Markup,     // fixed markup inserted as parsed nodes
    Component,  // the child's own frames live in its ComponentState
    Title,      // the document title; no node of its own
    Attribute,  // directly after its element, before the children
    Handler,    // directly after its element, before the children
};

// One entry of a component's rendered output, kept in document order: an element is followed by
// its attributes and handlers and then by its children's frames.
struct RenderFrame {
    static constexpr std::uint8_t PropertyFlag = 1;   // Attribute: set as a DOM property
    static constexpr std::uint8_t BoolValueFlag = 2;  // Attribute (property): a bool value
    static constexpr std::uint8_t TrueFlag = 4;       // Attribute (bool property): true

    FrameKind Kind = FrameKind::Element;
    std::uint8_t Flags = 0;      // attribute flags above, or the handler's EventFlags
    std::uint32_t Length = 1;    // frames in this entry, itself included
    std::int32_t Match = -1;     // the frame of the previous render this one continues
    std::uint64_t Sequence = 0;  // where in the source the frame was built
    std::uint64_t Id = 0;        // page node id (element, text, markup) or handler id
    std::string Name;            // tag, attribute name or event type
    std::string Value;           // text, markup, attribute value or title (see SharedValue)
    // A text or attribute value written from an AppendOnlyText: the first SharedLength characters
    // of its storage (Value stays empty). That prefix never changes, so the next render tells an
    // append from the storage and the two lengths alone.
    std::shared_ptr<const std::string> SharedValue;
    std::size_t SharedLength = 0;
    RenderKey Key;
    std::shared_ptr<ComponentState> Component;
    std::shared_ptr<EventHandlerBinding> Handler;
    ElementReference* Capture = nullptr;  // element reference to fill in
    const std::type_info* ComponentType = nullptr;

    std::string_view ValueText() const {
        return SharedValue ? std::string_view(SharedValue->data(), SharedLength)
                           : std::string_view(Value);
    }
};

}  // namespace Velmora::Components
