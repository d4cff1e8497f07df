/*
 * Collects render requests and turns them into numbered patch batches for the page. When the
 * outermost BatchScope ends, ProcessRenderQueue drains the queue, RenderComponent diffs each
 * component into one shared writer, and CompleteBatch sends the result and then disposes what was
 * removed. In the other direction ReceiveFromPage sorts messages into acknowledgements, which
 * release after-render hooks, events, which run a callback inside a scope of its own, and
 * registered kinds. Acknowledgements and events that arrive while processing_ is set wait until
 * the pass is over.
 */
#include "components/Renderer.h"

#include <algorithm>
#include <boost/json.hpp>
#include <stdexcept>

#include "components/ComponentState.h"
#include "components/EventPayload.h"
#include "components/PageMessageHeader.h"
#include "components/TreeDiffer.h"
#include "runtime/di/TypeName.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/tasks/ExceptionMessage.h"

namespace Velmora::Components {

namespace json = boost::json;

Renderer::BatchScope::BatchScope(Renderer& renderer) : renderer_(renderer) {
    ++renderer_.batchDepth_;
}

// Scopes nest by counting, so an inner one ends without rendering. ProcessRenderQueue holds the
// count above zero while it runs, which keeps scopes opened by component code from starting
// another pass.
Renderer::BatchScope::~BatchScope() {
    if (--renderer_.batchDepth_ == 0) renderer_.ProcessRenderQueue();
}

Renderer::Renderer(Runtime::Dispatcher& dispatcher, IRendererTransport& transport,
                   std::shared_ptr<Runtime::ServiceProvider> services)
    : dispatcher_(dispatcher), transport_(transport), services_(std::move(services)) {
    if (services_) {
        if (auto factory = services_->GetService<Runtime::ILoggerFactory>()) {
            logger_ = factory->CreateLogger(Runtime::TypeName<Renderer>());
        }
    }
    // The lambda captures this, so it also carries a weak reference to alive_ and does nothing
    // once Dispose has reset that. A posted call needs its own copy of the text, because the view
    // need not outlive this call.
    transport_.SetReceiver([this, alive = std::weak_ptr<bool>(alive_)](std::string_view message) {
        if (alive.expired()) return;
        if (dispatcher_.IsCurrentThread()) {
            ReceiveFromPage(message);
            return;
        }
        dispatcher_.Post([this, alive, text = std::string(message)] {
            if (!alive.expired()) ReceiveFromPage(text);
        });
    });
}

Renderer::~Renderer() {
    Dispose();
    transport_.SetReceiver({});
}

void Renderer::Dispose() {
    if (disposed_) return;
    // Set before the teardown, so that dispose hooks which request a render find Enqueue and
    // ProcessRenderQueue returning at once.
    disposed_ = true;
    renderQueue_.clear();
    // RemoveComponent just marks and collects, children before their parent. The dispose hooks run
    // below, in that order, when the whole tree is already marked.
    for (auto& root : roots_) RemoveComponent(*root);
    roots_.clear();
    auto removed = std::move(removedInBatch_);
    for (auto& component : removed) component->RunDispose();
    handlers_.clear();
    unacknowledged_.clear();
    alive_.reset();
}

std::shared_ptr<ComponentBase> Renderer::AddRootComponent(
    const std::type_info&, const std::function<std::shared_ptr<ComponentBase>()>& factory,
    const std::function<void(ComponentBase&)>& setter) {
    if (disposed_) throw std::logic_error("the renderer has been disposed");
    BatchScope scope(*this);
    auto state = std::make_shared<ComponentState>(*this, factory(), nullptr);
    state->Attach();
    setter(state->Component());
    state->SetAnchorId(NewNodeId());
    PatchWriter& writer = Writer();
    // Parent 0 is the page's root element, and 0 as the node to insert before means its end. The
    // anchor must be in the page first, because the component's nodes are inserted in front of it.
    writer.BeginInsert(0, 0);
    writer.OpenArray();
    writer.Number(static_cast<std::uint64_t>(PatchNodeKind::Anchor));
    writer.Number(state->AnchorId());
    writer.CloseArray();
    writer.EndInsert();
    roots_.push_back(state);
    state->DeliverParameters();
    return state->ComponentPointer();
}

void Renderer::SetRootParameters(ComponentBase& root,
                                 const std::function<void(ComponentBase&)>& setter) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const auto& state) { return &state->Component() == &root; });
    if (it == roots_.end()) throw std::invalid_argument("not a root component of this renderer");
    BatchScope scope(*this);
    setter(root);
    (*it)->DeliverParameters();
}

void Renderer::RemoveRootComponent(const ComponentBase& root) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const auto& state) { return &state->Component() == &root; });
    if (it == roots_.end()) return;
    BatchScope scope(*this);
    auto state = *it;
    roots_.erase(it);
    Writer().Remove(state->FirstNode(), state->AnchorId());
    RemoveComponent(*state);
}

int Renderer::RenderCount(const ComponentBase& component) const {
    return component.state_ && &component.state_->Owner() == this ? component.state_->RenderCount()
                                                                  : 0;
}

// Opens the batch on first use and hands out the same writer until CompleteBatch closes it. The
// counter moves on there, so both see the same id.
PatchWriter& Renderer::Writer() {
    if (!batchOpen_) {
        writer_.Begin(nextBatchId_);
        batchOpen_ = true;
    }
    return writer_;
}

void Renderer::Enqueue(std::shared_ptr<ComponentState> component) {
    if (disposed_) return;
    renderQueue_.push_back(std::move(component));
    // Outside a scope the request is rendered right away; during a pass it is merely appended and
    // the running loop picks it up.
    if (batchDepth_ == 0) {
        BatchScope scope(*this);
    }
}

void Renderer::ProcessRenderQueue() {
    if (processing_ || disposed_) return;
    processing_ = true;
    ++batchDepth_;
    do {
        while (!renderQueue_.empty()) {
            auto component = std::move(renderQueue_.front());
            renderQueue_.pop_front();
            // A component may be queued several times: the first entry takes the pending render
            // and a repeated one finds none. Components removed while waiting are skipped.
            if (!component->TakePendingRender() || component->IsDisposed()) continue;
            RenderComponent(*component);
        }
        // Runs even when nothing was queued, since removing a root writes patches without a
        // render. Dispose hooks called from it may queue more renders, which then go out as a
        // further batch.
        CompleteBatch();
    } while (!renderQueue_.empty());
    --batchDepth_;
    processing_ = false;

    // Taken into a local list because HandleAcknowledgement opens a scope whose end can call this
    // function again, and that call works on the member list. processing_ must be false by now, or
    // renders requested by the hooks would stay in the queue.
    auto acknowledgements = std::move(deferredAcknowledgements_);
    deferredAcknowledgements_.clear();
    for (const auto& acknowledgement : acknowledgements) HandleAcknowledgement(acknowledgement);
}

void Renderer::RenderComponent(ComponentState& component) {
    std::vector<RenderFrame> frames;
    // A build that throws writes no patch and commits nothing, so the next attempt is still
    // compared with the last good tree.
    try {
        frames = component.BuildRenderTree();
    } catch (...) {
        ReportError(std::current_exception(), "BuildRenderTree", &component.Component());
        return;
    }
    // The differ reads the old frames and fills node and handler ids into the new ones, so it must
    // run before CommitFrames replaces them.
    TreeDiffer(*this, component, frames).Run();
    component.CommitFrames(std::move(frames));
    renderedInBatch_.push_back(component.shared_from_this());

    // Children get their parameters after the parent's patches, in document order.
    std::vector<std::shared_ptr<ComponentState>> children;
    // The frame list is flat, so this finds components nested in elements at whatever depth, but
    // not grandchildren, which sit in their own parent's frames.
    for (const auto& frame : component.Frames()) {
        if (frame.Kind == FrameKind::Component) children.push_back(frame.Component);
    }
    for (auto& child : children) {
        if (!child->IsDisposed()) child->DeliverParameters();
    }
}

void Renderer::CompleteBatch() {
    // A batch without patches is still sent when something rendered, because the after-render
    // hooks wait for its acknowledgement.
    if (!batchOpen_ && renderedInBatch_.empty() && removedInBatch_.empty()) return;
    std::uint64_t id = nextBatchId_++;
    if (!batchOpen_) writer_.Begin(id);
    batchOpen_ = false;
    std::string message = writer_.Finish();
    // Listed before sending. If SendBatch throws, the entry stays and is released by the next
    // acknowledgement with an equal or higher id.
    unacknowledged_.push_back(SentBatch{id, std::move(renderedInBatch_)});
    renderedInBatch_.clear();
    try {
        transport_.SendBatch(id, message);
    } catch (...) {
        ReportError(std::current_exception(), "sending a render batch", nullptr);
    }
    auto removed = std::move(removedInBatch_);
    removedInBatch_.clear();
    for (auto& component : removed) component->RunDispose();
}

void Renderer::RemoveComponent(ComponentState& component) {
    if (component.IsDisposed()) return;
    ReleaseFrames(component.Frames(), 0, component.Frames().size());
    component.MarkDisposed();
    removedInBatch_.push_back(component.shared_from_this());
}

// Forgets what the renderer keeps for a range of frames. Nested elements and handlers lie in the
// same flat range, so only components need recursion. DispatchEvent ignores a late event whose
// handler was erased here.
void Renderer::ReleaseFrames(const std::vector<RenderFrame>& frames, std::size_t first,
                             std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        const RenderFrame& frame = frames[i];
        switch (frame.Kind) {
            case FrameKind::Element:
                if (!liveValues_.empty()) liveValues_.erase(frame.Id);
                break;
            case FrameKind::Handler:
                if (frame.Id != 0) handlers_.erase(frame.Id);
                break;
            case FrameKind::Component:
                RemoveComponent(*frame.Component);
                break;
            default:
                break;
        }
    }
}

void Renderer::ReceiveFromPage(std::string_view message) {
    if (disposed_) return;
    json::value parsed;
    try {
        parsed = Runtime::JsonSerializer::Parse(message);
    } catch (...) {
        auto failure = std::current_exception();
        if (!DeliverUnreadable(message, failure)) {
            ReportError(failure, "reading a page message", nullptr);
        }
        return;
    }
    if (!parsed.is_object()) return;
    const json::object& object = parsed.get_object();
    const json::value* kind = object.if_contains("k");
    if (!kind || !kind->is_string()) return;
    std::string_view kindText = kind->get_string();

    if (kindText == "ack") {
        // Without a numeric id this stays 0, below the first batch id 1: an error text is still
        // reported, but no batch is released.
        Acknowledgement acknowledgement;
        if (auto* id = object.if_contains("id"); id && id->is_number()) {
            boost::system::error_code error;
            acknowledgement.Id = id->to_number<std::uint64_t>(error);
        }
        if (auto* error = object.if_contains("error"); error && error->is_string()) {
            acknowledgement.Error = std::string(error->get_string());
        }
        if (processing_) {
            deferredAcknowledgements_.push_back(std::move(acknowledgement));
        } else {
            HandleAcknowledgement(acknowledgement);
        }
    } else if (kindText == "event") {
        const json::value* handler = object.if_contains("h");
        if (!handler || !handler->is_number()) return;
        boost::system::error_code error;
        auto handlerId = handler->to_number<std::uint64_t>(error);
        if (error) return;
        static const json::object kNoArguments;
        const json::value* arguments = object.if_contains("a");
        const json::object& argumentObject =
            arguments && arguments->is_object() ? arguments->get_object() : kNoArguments;
        if (processing_) {
            dispatcher_.Post(
                [this, alive = std::weak_ptr<bool>(alive_), text = std::string(message)] {
                    if (!alive.expired()) ReceiveFromPage(text);
                });
            return;
        }
        DispatchEvent(handlerId, argumentObject);
    } else if (auto it = messageHandlers_.find(std::string(kindText));
               it != messageHandlers_.end()) {
        // Unlike acknowledgements and events, these messages are delivered even during a pass, so
        // a handler can run between two renders.
        Deliver(it->second, PageMessage(kindText, object, message));
    }
}

bool Renderer::DeliverUnreadable(std::string_view message, const std::exception_ptr& failure) {
    const json::object header = PageMessageHeader::Read(message);
    const json::value* kind = header.if_contains("k");
    // Both fields are needed to route the message and match an answer to its call. On false,
    // ReceiveFromPage reports the parse failure; on true, the handler gets the reason with the
    // message.
    if (!kind || !header.contains("id")) return false;
    auto it = messageHandlers_.find(std::string(kind->get_string()));
    if (it == messageHandlers_.end()) return false;
    const std::string reason = Runtime::ExceptionMessage(failure);
    if (logger_) {
        logger_->LogWarning("A page message of kind {Kind} could not be read: {Reason}",
                            std::string_view(kind->get_string()), reason);
    }
    Deliver(it->second, PageMessage(kind->get_string(), header, message, reason));
    return true;
}

void Renderer::Deliver(const std::function<void(const PageMessage&)>& handler,
                       const PageMessage& message) {
    try {
        handler(message);
    } catch (...) {
        ReportError(std::current_exception(), "handling a page message", nullptr);
    }
}

void Renderer::RegisterMessageHandler(std::string kind,
                                      std::function<void(const PageMessage&)> handler) {
    messageHandlers_[std::move(kind)] = std::move(handler);
}

void Renderer::SendMessage(std::string_view message) {
    transport_.SendMessage(message);
}

void Renderer::HandleAcknowledgement(const Acknowledgement& acknowledgement) {
    if (!acknowledgement.Error.empty()) {
        ReportError(std::make_exception_ptr(std::runtime_error(acknowledgement.Error)),
                    "applying a render batch", nullptr);
    }
    BatchScope scope(*this);
    // An acknowledgement covers earlier batches too: with 3, 4 and 5 outstanding, id 4 releases 3
    // and 4. This relies on ascending ids, which CompleteBatch ensures by appending with a growing
    // counter.
    while (!unacknowledged_.empty() && unacknowledged_.front().Id <= acknowledgement.Id) {
        SentBatch batch = std::move(unacknowledged_.front());
        unacknowledged_.pop_front();
        // Children's hooks before their parents'; otherwise in render order. Once per batch.
        std::vector<std::shared_ptr<ComponentState>> components;
        for (auto& component : batch.Rendered) {
            if (std::find(components.begin(), components.end(), component) == components.end()) {
                components.push_back(component);
            }
        }
        // Renders in the order P, A, B, P with depths 0, 1, 1, 0 are first reduced to P, A, B and
        // then sorted to A, B, P. Stability keeps A ahead of B.
        std::stable_sort(components.begin(), components.end(),
                         [](const auto& a, const auto& b) { return a->Depth() > b->Depth(); });
        for (auto& component : components) component->RunAfterRender();
    }
}

void Renderer::DispatchEvent(std::uint64_t handlerId, const json::object& arguments) {
    auto it = handlers_.find(handlerId);
    if (it == handlers_.end()) return;  // the element is gone; the event crossed a batch
    // A copy, because the callback may remove its own component, which erases the map entry.
    RegisteredHandler handler = it->second;
    // Recorded before the callback runs, so that the render it triggers is compared with what the
    // user sees.
    RecordLiveValue(handler.Node, arguments);
    std::string source = "event handler (" + handler.EventType + ")";
    auto owner = handler.Owner.lock();
    const ComponentBase* component = owner ? &owner->Component() : nullptr;

    // Covers the synchronous part of the handler, not what an unfinished task requests later. If
    // the callback throws, renders requested up to then still happen.
    BatchScope scope(*this);
    Runtime::Task<> task;
    try {
        task = handler.Binding->Invoke(EventPayload(arguments));
    } catch (...) {
        ReportError(std::current_exception(), source, component);
        return;
    }
    // The task may finish after the renderer is gone, hence the alive check. Capturing owner keeps
    // the component available for the report.
    task.OnCompleted([this, alive = std::weak_ptr<bool>(alive_), task, source, owner] {
        if (alive.expired() || !task.IsFaulted()) return;
        ReportError(task.Exception(), source, owner ? &owner->Component() : nullptr);
    });
}

// The JSON type picks the field: a string goes to Value, a bool to Checked, and other types are
// ignored. The entry lasts until the element is next diffed or removed.
void Renderer::RecordLiveValue(std::uint64_t node, const json::object& arguments) {
    const json::value* value = arguments.if_contains("value");
    if (!value) return;
    if (value->is_string()) liveValues_[node].Value = std::string(value->get_string());
    if (value->is_bool()) liveValues_[node].Checked = value->get_bool();
}

void Renderer::ReportError(std::exception_ptr exception, std::string_view source,
                           const ComponentBase* component) {
    RenderError error;
    error.Message = Runtime::ExceptionMessage(exception);
    error.Exception = std::move(exception);
    error.Source = source;
    if (component) error.ComponentType = Runtime::DemangledTypeName(typeid(*component));
    try {
        WriteLog(error);
        unhandledError_.Raise(error);
        if (!disposed_) transport_.SendMessage(R"({"k":"error"})");
    } catch (...) {
        // The error path must not fail the caller; nothing else can be done here.
    }
}

void Renderer::WriteLog(const RenderError& error) {
    if (logger_) {
        logger_->LogError(error.Exception,
                          "Unhandled exception in {Source} of {Component}: {Message}", error.Source,
                          error.ComponentType, error.Message);
        return;
    }
    // Without a logger, source and component are joined into one text, such as "BuildRenderTree of
    // Counter".
    std::string what = error.Source;
    if (!error.ComponentType.empty()) what += " of " + error.ComponentType;
    Runtime::ReportUnobservedTaskException(what, error.Exception);
}

}  // namespace Velmora::Components
