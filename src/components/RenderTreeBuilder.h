#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "components/AppendOnlyText.h"
#include "components/AttributeValue.h"
#include "components/ChangeEventArgs.h"
#include "components/ElementReference.h"
#include "components/EventCallback.h"
#include "components/EventFlags.h"
#include "components/EventPayload.h"
#include "components/FocusEventArgs.h"
#include "components/KeyboardEventArgs.h"
#include "components/MouseEventArgs.h"
#include "components/ProgressEventArgs.h"
#include "components/RenderFragment.h"
#include "components/RenderFrame.h"
#include "components/RenderKey.h"
#include "components/ScrollEventArgs.h"

namespace Velmora::Components {

class ComponentBase;
class ComponentState;
class FrameMatcher;

// Writes a component's render tree. Elements nest through their content function; attributes,
// handlers and references of an element come before its children. Every call remembers where in
// the source it was made: the next render's tree is compared call site by call site, so a
// conditional element does not disturb its siblings. Items written in a loop are matched in
// order, or by the key given with Key() just before them.
class RenderTreeBuilder {
public:
    using Location = std::source_location;

    struct Attribute {
        template <class V>
        Attribute(std::string_view name, V&& value) : Name(name), Value(std::forward<V>(value)) {}
        std::string_view Name;
        AttributeValue Value;
    };
    using AttributeList = std::initializer_list<Attribute>;

    // A builder for a tree that is only read, never rendered (no child components).
    RenderTreeBuilder();
    ~RenderTreeBuilder();
    RenderTreeBuilder(const RenderTreeBuilder&) = delete;
    RenderTreeBuilder& operator=(const RenderTreeBuilder&) = delete;

    void Element(std::string_view tag, Location location = Location::current());
    void Element(std::string_view tag, AttributeList attributes,
                 Location location = Location::current());
    // An element whose only child is `text`.
    void Element(std::string_view tag, AttributeList attributes, std::string_view text,
                 Location location = Location::current());
    template <class F>
    requires std::invocable<F&>
    void Element(std::string_view tag, AttributeList attributes, F&& content,
                 Location location = Location::current()) {
        OpenElement(tag, attributes, location);
        content();
        CloseElement();
    }
    template <class F>
    requires std::invocable<F&>
    void Element(std::string_view tag, F&& content, Location location = Location::current()) {
        OpenElement(tag, {}, location);
        content();
        CloseElement();
    }

    // Attributes, handlers and references of the element being written; before its children.
    void Attribute(std::string_view name, const AttributeValue& value);
    void Ref(ElementReference& target);

    // A handler for the DOM event `eventType`: an EventCallback, or a function taking the
    // argument class T (or nothing) and returning void or Task<>. The function runs as an event
    // handler of the component that writes it. An EventCallback without delegate adds nothing
    // but the flags.
    template <class T = EventArgs, class F>
    void On(std::string_view eventType, F&& handler, EventFlags flags = EventFlags::None) {
        AddHandler(eventType, MakeBinding<T>(std::forward<F>(handler)), flags);
    }
    // Only the flags: the page prevents the default action or stops propagation, nothing is sent.
    void On(std::string_view eventType, EventFlags flags);

    template <class F>
    void OnClick(F&& handler, EventFlags flags = EventFlags::None) {
        On<MouseEventArgs>("click", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnInput(F&& handler, EventFlags flags = EventFlags::None) {
        On<ChangeEventArgs>("input", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnChange(F&& handler, EventFlags flags = EventFlags::None) {
        On<ChangeEventArgs>("change", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnKeyDown(F&& handler, EventFlags flags = EventFlags::None) {
        On<KeyboardEventArgs>("keydown", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnKeyUp(F&& handler, EventFlags flags = EventFlags::None) {
        On<KeyboardEventArgs>("keyup", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnSubmit(F&& handler, EventFlags flags = EventFlags::None) {
        On<EventArgs>("submit", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnFocus(F&& handler, EventFlags flags = EventFlags::None) {
        On<FocusEventArgs>("focus", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnBlur(F&& handler, EventFlags flags = EventFlags::None) {
        On<FocusEventArgs>("blur", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnScroll(F&& handler, EventFlags flags = EventFlags::None) {
        On<ScrollEventArgs>("scroll", std::forward<F>(handler), flags);
    }
    template <class F>
    void OnLoad(F&& handler, EventFlags flags = EventFlags::None) {
        On<ProgressEventArgs>("load", std::forward<F>(handler), flags);
    }

    // Escaped text. An AppendOnlyText is kept by reference: a render that finds it grown sends
    // only what was appended, at a cost that does not depend on the text's length.
    void Text(std::string_view text, Location location = Location::current());
    void Text(const AppendOnlyText& text, Location location = Location::current());
    // Fixed markup, inserted as parsed nodes. Never pass text that came from outside.
    void Markup(std::string_view html, Location location = Location::current());
    void Content(const RenderFragment& fragment);
    // Sets the document title (what the page-title component writes).
    void DocumentTitle(std::string_view title, Location location = Location::current());

    // The key of the next element or component.
    RenderTreeBuilder& Key(RenderKey key);

    // A child component. `setter` receives the instance (the one of the previous render when it
    // continues, else a new one) and sets the parameters it passes; the rest keep their values.
    // Runs at once, so it may capture locals by reference. Returns the instance (a reference the
    // parent may keep to call the child's operations).
    template <class T>
    std::shared_ptr<T> Component(Location location = Location::current()) {
        return Component<T>([](T&) {}, location);
    }
    template <class T, class Setter>
    requires std::invocable<Setter&, T&> std::shared_ptr<T> Component(
        Setter&& setter, Location location = Location::current()) {
        static_assert(std::is_base_of_v<ComponentBase, T>, "components derive from ComponentBase");
        auto instance = std::static_pointer_cast<T>(OpenComponent(
            typeid(T), [] { return std::shared_ptr<ComponentBase>(std::make_shared<T>()); },
            location));
        setter(*instance);
        return instance;
    }
    // A child component chosen at run time (the router's pages); `type` identifies it across
    // renders and `factory` creates a new instance.
    std::shared_ptr<ComponentBase> Component(
        const std::type_info& type, const std::function<std::shared_ptr<ComponentBase>()>& factory,
        Location location = Location::current());

    // The text of the text frames written so far (the page title reads its child content).
    std::string CollectText() const;

private:
    friend class ComponentState;

    // `storage` is an empty vector whose capacity the new frames may reuse.
    RenderTreeBuilder(ComponentState& owner, const std::vector<RenderFrame>* previous,
                      std::shared_ptr<const RenderAuthor> author, std::vector<RenderFrame> storage);

    void OpenElement(std::string_view tag, AttributeList attributes, const Location& location);
    void CloseElement();
    std::int32_t OpenChild(FrameKind kind, std::string_view name, const std::type_info* type,
                           const Location& location);
    void RequireAttributePosition(std::string_view what) const;
    void AddHandler(std::string_view eventType, std::shared_ptr<EventHandlerBinding> binding,
                    EventFlags flags);
    std::shared_ptr<ComponentBase> OpenComponent(
        const std::type_info& type, const std::function<std::shared_ptr<ComponentBase>()>& factory,
        const Location& location);
    std::vector<RenderFrame> TakeFrames();

    template <class T, class F>
    std::shared_ptr<EventHandlerBinding> MakeBinding(F&& handler) {
        using Function = std::remove_cvref_t<F>;
        auto binding = std::make_shared<EventHandlerBinding>();
        if constexpr (std::is_same_v<Function, EventCallback<>>) {
            if (!handler.HasDelegate()) return nullptr;
            binding->Invoke = [callback = handler](const EventPayload&) {
                return callback.InvokeAsync();
            };
        } else if constexpr (IsEventCallback<Function>::value) {
            if (!handler.HasDelegate()) return nullptr;
            using Argument = typename IsEventCallback<Function>::Argument;
            binding->Invoke = [callback = handler](const EventPayload& payload) {
                return callback.InvokeAsync(ReadEventArgs<Argument>(payload));
            };
        } else {
            EventCallback<T> callback(author_->Receiver, std::forward<F>(handler));
            binding->Invoke = [callback](const EventPayload& payload) {
                return callback.InvokeAsync(ReadEventArgs<T>(payload));
            };
        }
        return binding;
    }

    template <class C>
    struct IsEventCallback : std::false_type {};
    template <class A>
    struct IsEventCallback<EventCallback<A>> : std::true_type {
        using Argument = A;
    };

    ComponentState* owner_ = nullptr;
    const std::vector<RenderFrame>* previous_ = nullptr;
    std::shared_ptr<const RenderAuthor> author_;
    std::shared_ptr<const RenderAuthor> previousAuthor_;  // restored when the builder ends
    std::vector<RenderFrame> frames_;
    std::vector<std::int32_t> openElements_;
    std::unique_ptr<FrameMatcher> matcher_;
    RenderKey pendingKey_;
    bool attributesOpen_ = false;
};

}  // namespace Velmora::Components
