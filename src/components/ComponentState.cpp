/*
 * Carries one component through its life: attaching it, delivering parameters, queuing and
 * building renders, then running the after-render and disposal hooks. A render request goes to the
 * renderer's queue, BuildRenderTree produces the frames, and CommitFrames makes them current. The
 * lifecycle stages are coroutines nobody awaits; each takes the state by shared_ptr, so state and
 * component survive a suspension, and each sends failures to Report. Attach must come first, since
 * the component reaches its state and dispatcher through it.
 */
#include "components/ComponentState.h"

#include <stdexcept>

#include "components/ComponentBase.h"
#include "components/Renderer.h"

namespace Velmora::Components {

using Runtime::Task;

ComponentState::ComponentState(Renderer& renderer, std::shared_ptr<ComponentBase> component,
                               ComponentState* parent)
    : renderer_(renderer),
      rendererAlive_(renderer.alive_),
      component_(std::move(component)),
      parent_(parent),
      depth_(parent ? parent->depth_ + 1 : 0) {}

ComponentState::~ComponentState() {
    // Other owners may keep the component alive longer than this state, so its back pointer is
    // cleared, but only if it still points here.
    if (component_ && component_->state_ == this) component_->state_ = nullptr;
}

void ComponentState::Attach() {
    component_->state_ = this;
    component_->dispatcher_ = renderer_.Dispatcher().Link();
    if (component_->injectedServices_.empty()) return;
    if (!renderer_.Services()) {
        throw std::logic_error("the component injects services but the renderer has none");
    }
    for (auto* service : component_->injectedServices_) service->Resolve(*renderer_.Services());
}

std::shared_ptr<ComponentState> ComponentState::CreateChild(
    std::shared_ptr<ComponentBase> component) {
    auto child = std::make_shared<ComponentState>(renderer_, std::move(component), this);
    child->Attach();
    return child;
}

// Adding Length steps over a frame's whole subtree, so only top-level frames are examined. Titles
// are skipped: a title of Length 1 followed by an element with Id 7 gives 7. A child component
// answers for itself, if need be with its own anchor.
std::uint64_t ComponentState::FirstNode() const {
    for (std::size_t i = 0; i < frames_.size(); i += frames_[i].Length) {
        const RenderFrame& frame = frames_[i];
        if (frame.Kind == FrameKind::Component) return frame.Component->FirstNode();
        if (frame.Kind != FrameKind::Title) return frame.Id;
    }
    return anchorId_;
}

void ComponentState::CommitFrames(std::vector<RenderFrame> frames) {
    spareFrames_ = std::exchange(frames_, std::move(frames));
    // clear keeps the capacity, which the next BuildRenderTree hands to its builder.
    spareFrames_.clear();
    ++renderCount_;
}

const std::shared_ptr<const RenderAuthor>& ComponentState::Author() {
    // The author object is shared between renders and replaced only when the style scope has
    // changed.
    if (!author_ || author_->StyleScope != component_->styleScope_) {
        author_ = std::make_shared<RenderAuthor>(
            RenderAuthor{component_->WeakReceiver(), component_->styleScope_});
    }
    return author_;
}

std::vector<RenderFrame> ComponentState::BuildRenderTree() {
    RenderTreeBuilder builder(*this, &frames_, Author(), std::move(spareFrames_));
    // While this is set, RequestRender ignores calls, so StateHasChanged inside BuildRenderTree
    // cannot queue another render. It must be reset on a throw too, or the component would never
    // render again. frames_ is not replaced here, so a failed build leaves the last tree current.
    building_ = true;
    try {
        component_->BuildRenderTree(builder);
    } catch (...) {
        building_ = false;
        throw;
    }
    building_ = false;
    return builder.TakeFrames();
}

void ComponentState::RequestRender() {
    if (building_ || pendingRender_ || IsDisposed()) return;
    // The first render cannot be refused. The pending check above comes earlier, so ShouldRender
    // is not asked again while a render is already queued.
    if (renderCount_ > 0 && !component_->ShouldRender()) return;
    pendingRender_ = true;
    renderer_.Enqueue(shared_from_this());
}

bool ComponentState::TakePendingRender() {
    // Reading and clearing in one step lets a request made after this point queue a new render.
    return std::exchange(pendingRender_, false);
}

bool ComponentState::IsDisposed() const {
    return component_->disposed_;
}

void ComponentState::MarkDisposed() {
    component_->disposed_ = true;
}

void ComponentState::Report(std::exception_ptr exception, std::string_view source) {
    if (rendererAlive_.expired()) {
        // Work that outlived its renderer (a disposal still running at shutdown).
        Runtime::ReportUnobservedTaskException(source, std::move(exception));
        return;
    }
    renderer_.ReportError(std::move(exception), source, component_.get());
}

void ComponentState::DeliverParameters() {
    // The flag is set before the lifecycle starts, so a failed initialization is not repeated on
    // the next delivery.
    bool first = !std::exchange(initialized_, true);
    // The lifecycle catches its own failures; the task may run on after this returns.
    (void)ParametersLifecycle(shared_from_this(), first);
}

Task<> ComponentState::ParametersLifecycle(std::shared_ptr<ComponentState> state, bool first) {
    ComponentBase& component = *state->component_;
    // Updated before each call, so the catch block names the hook that failed, whether it threw at
    // once or after a suspension.
    const char* stage = "OnInitialized";
    try {
        if (first) {
            Task<> initialization;
            {
                // Renders requested by the synchronous part happen together when it ends.
                Renderer::BatchScope scope(state->renderer_);
                component.OnInitialized();
                stage = "OnInitializedAsync";
                initialization = component.OnInitializedAsync();
                // Requests a render of the interim state, which happens when the batch scope
                // closes, before the wait for initialization.
                if (!initialization.IsCompleted()) component.StateHasChanged();
            }
            co_await initialization;
            // The component may have been removed during the wait; its parameter hooks are then
            // skipped.
            if (component.IsDisposed()) co_return;
        }
        Task<> parametersSet;
        {
            Renderer::BatchScope scope(state->renderer_);
            stage = "OnParametersSet";
            component.OnParametersSet();
            stage = "OnParametersSetAsync";
            parametersSet = component.OnParametersSetAsync();
            component.StateHasChanged();
        }
        // Read before the await, after which the task is complete in either case. Only work that
        // really suspended needs a second render.
        bool completedAtOnce = parametersSet.IsCompleted();
        co_await parametersSet;
        if (!completedAtOnce) component.StateHasChanged();
    } catch (...) {
        state->Report(std::current_exception(), stage);
    }
}

void ComponentState::RunAfterRender() {
    if (IsDisposed()) return;
    // True for the first call only, even if that call's hooks fail.
    bool first = !std::exchange(afterRenderDone_, true);
    (void)AfterRenderLifecycle(shared_from_this(), first);
}

Task<> ComponentState::AfterRenderLifecycle(std::shared_ptr<ComponentState> state, bool first) {
    ComponentBase& component = *state->component_;
    const char* stage = "OnAfterRender";
    try {
        component.OnAfterRender(first);
        stage = "OnAfterRenderAsync";
        co_await component.OnAfterRenderAsync(first);
    } catch (...) {
        state->Report(std::current_exception(), stage);
    }
}

void ComponentState::RunDispose() {
    (void)DisposeLifecycle(shared_from_this());
}

// Two separate try blocks, so a failing Dispose is reported and DisposeAsync still runs.
Task<> ComponentState::DisposeLifecycle(std::shared_ptr<ComponentState> state) {
    ComponentBase& component = *state->component_;
    try {
        component.Dispose();
    } catch (...) {
        state->Report(std::current_exception(), "Dispose");
    }
    try {
        co_await component.DisposeAsync();
    } catch (...) {
        state->Report(std::current_exception(), "DisposeAsync");
    }
}

}  // namespace Velmora::Components
