#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "components/ComponentBase.h"
#include "components/IRendererTransport.h"
#include "components/PageMessage.h"
#include "components/PatchWriter.h"
#include "components/RenderError.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/Dispatcher.h"
#include "runtime/tasks/Event.h"

namespace Velmora::Components {

class ComponentState;
class TreeDiffer;

// Renders components into the page through a transport. It keeps every component's last render
// tree, diffs each new one against it, and sends the resulting patches as one batch per render
// cycle. After the page acknowledges a batch, the after-render hooks of the components it
// rendered run; components the batch removed are disposed before that. Page events come back
// as {handlerId, eventArgs} and run the handler's callback.
//
// Everything runs on the dispatcher given here (the UI thread in the client).
class Renderer {
public:
    Renderer(Runtime::Dispatcher& dispatcher, IRendererTransport& transport,
             std::shared_ptr<Runtime::ServiceProvider> services = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Adds a component at the end of the page's root element and renders it.
    template <class T, class Setter>
    std::shared_ptr<T> AddRootComponent(Setter&& setter) {
        return std::static_pointer_cast<T>(AddRootComponent(
            typeid(T), [] { return std::shared_ptr<ComponentBase>(std::make_shared<T>()); },
            [&setter](ComponentBase& component) { setter(static_cast<T&>(component)); }));
    }
    template <class T>
    std::shared_ptr<T> AddRootComponent() {
        return AddRootComponent<T>([](T&) {});
    }
    std::shared_ptr<ComponentBase> AddRootComponent(
        const std::type_info& type, const std::function<std::shared_ptr<ComponentBase>()>& factory,
        const std::function<void(ComponentBase&)>& setter);

    // Sets parameters of a root component and delivers them, as a parent's render would.
    void SetRootParameters(ComponentBase& root, const std::function<void(ComponentBase&)>& setter);
    void RemoveRootComponent(const ComponentBase& root);

    // A message from the page (what the transport's receiver gets).
    void ReceiveFromPage(std::string_view message);

    // Handles page messages of `kind` (other than the renderer's own "ack" and "event").
    void RegisterMessageHandler(std::string kind, std::function<void(const PageMessage&)> handler);
    void SendMessage(std::string_view message);

    // The error path: logs the failure, raises UnhandledError and asks the page to show its
    // error banner. Never throws.
    void ReportError(std::exception_ptr exception, std::string_view source,
                     const ComponentBase* component);
    Runtime::Event<const RenderError&>& UnhandledError() { return unhandledError_; }

    // How often a component has rendered (0 when it is not rendered by this renderer).
    int RenderCount(const ComponentBase& component) const;
    std::size_t UnacknowledgedBatchCount() const { return unacknowledged_.size(); }

    Runtime::Dispatcher& Dispatcher() const { return dispatcher_; }
    const std::shared_ptr<Runtime::ServiceProvider>& Services() const { return services_; }

    // Disposes every component; later messages and renders are ignored.
    void Dispose();

    // Coalesces render requests until the outermost scope ends, then renders them: each
    // component renders once however often it asked, and one batch carries them.
    class BatchScope {
    public:
        explicit BatchScope(Renderer& renderer);
        ~BatchScope();
        BatchScope(const BatchScope&) = delete;
        BatchScope& operator=(const BatchScope&) = delete;

    private:
        Renderer& renderer_;
    };

private:
    friend class ComponentState;
    friend class TreeDiffer;

    struct RegisteredHandler {
        std::shared_ptr<EventHandlerBinding> Binding;
        std::uint64_t Node = 0;
        std::weak_ptr<ComponentState> Owner;
        std::string EventType;
    };
    struct LiveValue {
        std::optional<std::string> Value;
        std::optional<bool> Checked;
    };
    struct SentBatch {
        std::uint64_t Id = 0;
        std::vector<std::shared_ptr<ComponentState>> Rendered;
    };
    struct Acknowledgement {
        std::uint64_t Id = 0;
        std::string Error;
    };
    void Enqueue(std::shared_ptr<ComponentState> component);
    void ProcessRenderQueue();
    void RenderComponent(ComponentState& component);
    void CompleteBatch();
    void HandleAcknowledgement(const Acknowledgement& acknowledgement);
    // Hands a message that could not be read whole to its kind's handler when its kind and id
    // could be read, so that the call it belongs to gets an answer. False when it could not.
    bool DeliverUnreadable(std::string_view message, const std::exception_ptr& failure);
    void Deliver(const std::function<void(const PageMessage&)>& handler,
                 const PageMessage& message);
    void DispatchEvent(std::uint64_t handlerId, const boost::json::object& arguments);
    void RecordLiveValue(std::uint64_t node, const boost::json::object& arguments);
    void RemoveComponent(ComponentState& component);
    void ReleaseFrames(const std::vector<RenderFrame>& frames, std::size_t first, std::size_t end);
    PatchWriter& Writer();
    std::uint64_t NewNodeId() { return nextNodeId_++; }
    std::uint64_t NewHandlerId() { return nextHandlerId_++; }
    void WriteLog(const RenderError& error);

    Runtime::Dispatcher& dispatcher_;
    IRendererTransport& transport_;
    std::shared_ptr<Runtime::ServiceProvider> services_;
    std::shared_ptr<Runtime::ILogger<>> logger_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::vector<std::shared_ptr<ComponentState>> roots_;
    std::deque<std::shared_ptr<ComponentState>> renderQueue_;
    int batchDepth_ = 0;
    bool processing_ = false;
    bool disposed_ = false;

    PatchWriter writer_;
    bool batchOpen_ = false;
    std::uint64_t nextBatchId_ = 1;
    std::uint64_t nextNodeId_ = 1;  // 0 is the page's root element
    std::uint64_t nextHandlerId_ = 1;
    std::vector<std::shared_ptr<ComponentState>> renderedInBatch_;
    std::vector<std::shared_ptr<ComponentState>> removedInBatch_;
    std::deque<SentBatch> unacknowledged_;
    std::vector<Acknowledgement> deferredAcknowledgements_;

    std::unordered_map<std::uint64_t, RegisteredHandler> handlers_;
    std::unordered_map<std::uint64_t, LiveValue> liveValues_;
    std::unordered_map<std::string, std::function<void(const PageMessage&)>> messageHandlers_;
    Runtime::Event<const RenderError&> unhandledError_;
};

}  // namespace Velmora::Components
