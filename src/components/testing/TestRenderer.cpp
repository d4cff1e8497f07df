/*
 * Drives a renderer against an in-memory page and plays the user's part. Each simulated event ends
 * in DispatchJson, which finds the receiving handlers in the document, sends one message per
 * handler through the transport and then runs the dispatcher until idle. The resulting patches
 * come back through the same transport into document_, which Find and Html read. The dispatcher,
 * document and transport are shared by reference, so they must outlive the renderer.
 */
#include "components/testing/TestRenderer.h"

#include <stdexcept>

#include "components/EventFlags.h"
#include "components/PatchWriter.h"

namespace Velmora::Components::Testing {

namespace {

bool Bubbles(std::string_view eventType) {
    return eventType != "focus" && eventType != "blur" && eventType != "load" &&
           eventType != "scroll" && eventType != "mouseenter" && eventType != "mouseleave";
}

std::string Describe(const DomNode& element) {
    return element.IsElement() ? "<" + element.TagName() + ">" : "a text node";
}

}  // namespace

TestRenderer::TestRenderer(std::shared_ptr<Runtime::ServiceProvider> services)
    : transport_(dispatcher_, document_) {
    // Set before the renderer exists, so that no work of the renderer is scheduled on the real
    // clock.
    dispatcher_.UseManualClock();
    renderer_ =
        std::make_unique<Components::Renderer>(dispatcher_, transport_, std::move(services));
    errorSubscription_ = renderer_->UnhandledError().Subscribe(
        [this](const RenderError& error) { errors_.push_back(error); });
}

TestRenderer::~TestRenderer() {
    // Queued continuations run while the page and the renderer still exist (left queued, their
    // coroutine frames would leak); the renderer's disposal may queue more.
    dispatcher_.RunUntilIdleNoThrow();
    // Dropped while the renderer that owns the event still exists, and before its disposal.
    errorSubscription_.Reset();
    renderer_.reset();
    dispatcher_.RunUntilIdleNoThrow();
}

void TestRenderer::Remove(const ComponentBase& component) {
    renderer_->RemoveRootComponent(component);
    RunUntilIdle();
}

DomNode& TestRenderer::Find(std::string_view selector) {
    DomNode* node = TryFind(selector);
    if (!node) {
        throw std::runtime_error("no element matches \"" + std::string(selector) + "\" in " +
                                 Html());
    }
    return *node;
}

DomNode* TestRenderer::TryFind(std::string_view selector) {
    return document_.Root().QuerySelector(selector);
}

std::vector<DomNode*> TestRenderer::FindAll(std::string_view selector) {
    return document_.Root().QuerySelectorAll(selector);
}

std::string TestRenderer::Html() const {
    return document_.Root().InnerHtml();
}

// Handler ids are gathered on the way up before the first message goes out, because handling a
// message may patch the document and change the path being walked. With handler 5 on a button and
// 9 on its form, a click sends to 5 and then 9; if the button's handler stops propagation, only 5
// is reached.
void TestRenderer::DispatchJson(const DomNode& element, std::string_view eventType,
                                const std::string& argumentsJson) {
    std::vector<std::uint64_t> handlers;
    bool bubbles = Bubbles(eventType);
    for (const DomNode* node = &element; node && node != &document_.Root(); node = node->Parent()) {
        if (const DomNode::Handler* handler = node->FindHandler(eventType)) {
            // An id of 0 gets no message, yet its flags are still honoured, so such an entry can
            // stop the event.
            if (handler->Id != 0) handlers.push_back(handler->Id);
            if (HasFlag(static_cast<EventFlags>(handler->Flags), EventFlags::StopPropagation))
                break;
        }
        if (!bubbles) break;
    }
    if (handlers.empty()) {
        throw std::runtime_error("no handler receives '" + std::string(eventType) + "' on " +
                                 Describe(element));
    }
    for (std::uint64_t handler : handlers) {
        std::string message = R"({"k":"event","h":)" + std::to_string(handler) + R"(,"t":)";
        AppendJsonString(message, eventType);
        // The arguments are inserted unescaped and must already be one complete JSON value.
        message += R"(,"a":)" + argumentsJson + "}";
        transport_.SendToRenderer(message);
    }
    RunUntilIdle();
}

void TestRenderer::Click(const DomNode& element, MouseEventArgs args) {
    Dispatch(element, "click", std::move(args));
}

void TestRenderer::Input(DomNode& element, std::string value) {
    // The property changes before the event, as in a browser where the handler sees the new value.
    // It stays changed even if the dispatch then throws for want of a handler. The string is
    // copied here because it is moved into the arguments below.
    element.SetProperty("value", value);
    ChangeEventArgs args;
    args.Value = std::move(value);
    Dispatch(element, "input", std::move(args));
}

void TestRenderer::Change(DomNode& element, std::string value) {
    element.SetProperty("value", value);
    ChangeEventArgs args;
    args.Value = std::move(value);
    Dispatch(element, "change", std::move(args));
}

void TestRenderer::Change(DomNode& element, bool checked) {
    element.SetProperty("checked", checked);
    ChangeEventArgs args;
    // Value holds a bool here and a string in the other overload, so a handler must read the kind
    // that fits its element.
    args.Value = checked;
    Dispatch(element, "change", std::move(args));
}

void TestRenderer::KeyDown(const DomNode& element, KeyboardEventArgs args) {
    Dispatch(element, "keydown", std::move(args));
}

void TestRenderer::KeyUp(const DomNode& element, KeyboardEventArgs args) {
    Dispatch(element, "keyup", std::move(args));
}

void TestRenderer::Submit(const DomNode& form) {
    Dispatch(form, "submit", EventArgs{});
}

void TestRenderer::Focus(const DomNode& element) {
    Dispatch(element, "focus", FocusEventArgs{});
}

void TestRenderer::Blur(const DomNode& element) {
    Dispatch(element, "blur", FocusEventArgs{});
}

}  // namespace Velmora::Components::Testing
