#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/ComponentBase.h"
#include "components/RenderError.h"
#include "components/Renderer.h"
#include "components/testing/DomDocument.h"
#include "components/testing/EventArgsWriter.h"
#include "components/testing/InMemoryPageTransport.h"
#include "runtime/tasks/RunLoopDispatcher.h"

namespace Velmora::Components::Testing {

// Renders components headless: the real renderer, with the page replaced by an in-memory
// document that applies the same patches. Time is a manual clock (AdvanceTime); every action
// runs the dispatcher until nothing is left to do, so the page reflects all work that could
// complete. Failures on the renderer's error path are collected in Errors().
//
//     TestRenderer page(services);
//     auto login = page.Render<Login>();
//     page.Input(page.Find("input[name=username]"), "ada");
//     page.Click(page.Find("button[type=submit]"));
//     EXPECT_EQ(page.Find(".error").TextContent(), "...");
class TestRenderer {
public:
    explicit TestRenderer(std::shared_ptr<Runtime::ServiceProvider> services = nullptr);
    ~TestRenderer();
    TestRenderer(const TestRenderer&) = delete;
    TestRenderer& operator=(const TestRenderer&) = delete;

    template <class T, class Setter>
    std::shared_ptr<T> Render(Setter&& setter) {
        auto component = renderer_->AddRootComponent<T>(std::forward<Setter>(setter));
        RunUntilIdle();
        return component;
    }
    template <class T>
    std::shared_ptr<T> Render() {
        return Render<T>([](T&) {});
    }
    // Sets parameters of a rendered root component and delivers them, as a parent render would.
    template <class T, class Setter>
    void SetParameters(const std::shared_ptr<T>& component, Setter&& setter) {
        renderer_->SetRootParameters(*component,
                                     [&setter](ComponentBase& c) { setter(static_cast<T&>(c)); });
        RunUntilIdle();
    }
    void Remove(const ComponentBase& component);

    // The first element matching `selector`; throws std::runtime_error when there is none.
    DomNode& Find(std::string_view selector);
    DomNode* TryFind(std::string_view selector);
    std::vector<DomNode*> FindAll(std::string_view selector);
    std::string Html() const;  // the root element's markup, without component anchors
    const std::string& DocumentTitle() const { return document_.Title(); }

    // Events, dispatched as the page does: from the element up through its ancestors to every
    // handler of the event type, until a handler stops propagation (focus, blur, load, scroll,
    // mouseenter and mouseleave reach only the element). Throws std::runtime_error when no
    // handler receives the event.
    void Click(const DomNode& element, MouseEventArgs args = {});
    void Input(DomNode& element, std::string value);   // sets the value, then "input"
    void Change(DomNode& element, std::string value);  // sets the value, then "change"
    void Change(DomNode& element, bool checked);       // sets checked, then "change"
    void KeyDown(const DomNode& element, KeyboardEventArgs args);
    void KeyUp(const DomNode& element, KeyboardEventArgs args);
    void Submit(const DomNode& form);
    void Focus(const DomNode& element);
    void Blur(const DomNode& element);
    template <class TArgs>
    void Dispatch(const DomNode& element, std::string_view eventType, TArgs args) {
        args.Type = eventType;
        DispatchJson(element, eventType, EventArgsWriter::ToJson(args));
    }
    void DispatchJson(const DomNode& element, std::string_view eventType,
                      const std::string& argumentsJson);

    int RenderCount(const ComponentBase& component) const {
        return renderer_->RenderCount(component);
    }
    const std::vector<RenderError>& Errors() const { return errors_; }

    void RunUntilIdle() { dispatcher_.RunUntilIdle(); }
    void AdvanceTime(std::chrono::milliseconds amount) { dispatcher_.AdvanceTime(amount); }

    Runtime::RunLoopDispatcher& Dispatcher() { return dispatcher_; }
    Components::Renderer& GetRenderer() { return *renderer_; }
    DomDocument& Document() { return document_; }
    InMemoryPageTransport& Page() { return transport_; }

private:
    Runtime::RunLoopDispatcher dispatcher_;
    DomDocument document_;
    InMemoryPageTransport transport_;
    std::unique_ptr<Components::Renderer> renderer_;
    std::vector<RenderError> errors_;
    Runtime::EventSubscription errorSubscription_;
};

}  // namespace Velmora::Components::Testing
