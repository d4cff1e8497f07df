#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "components/RenderFragment.h"
#include "components/RenderFrame.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

class ComponentBase;
class Renderer;

// What the renderer keeps for one live component: the instance, its place among the components,
// its last render tree and the page node that marks the end of its output (an empty comment:
// a component's nodes are always the siblings just before its anchor).
class ComponentState : public std::enable_shared_from_this<ComponentState> {
public:
    ComponentState(Renderer& renderer, std::shared_ptr<ComponentBase> component,
                   ComponentState* parent);
    ~ComponentState();
    ComponentState(const ComponentState&) = delete;
    ComponentState& operator=(const ComponentState&) = delete;

    ComponentBase& Component() const { return *component_; }
    const std::shared_ptr<ComponentBase>& ComponentPointer() const { return component_; }
    ComponentState* Parent() const { return parent_; }
    int Depth() const { return depth_; }
    Renderer& Owner() const { return renderer_; }

    std::uint64_t AnchorId() const { return anchorId_; }
    void SetAnchorId(std::uint64_t id) { anchorId_ = id; }
    // The first page node of the component's output (its anchor when it shows nothing).
    std::uint64_t FirstNode() const;

    const std::vector<RenderFrame>& Frames() const { return frames_; }
    void CommitFrames(std::vector<RenderFrame> frames);
    int RenderCount() const { return renderCount_; }

    // Connects the instance to the renderer and resolves its injected services.
    void Attach();
    std::shared_ptr<ComponentState> CreateChild(std::shared_ptr<ComponentBase> component);
    std::vector<RenderFrame> BuildRenderTree();

    // Render requests: from StateHasChanged, coalesced while one is pending.
    void RequestRender();
    bool TakePendingRender();

    void DeliverParameters();
    void RunAfterRender();
    bool IsDisposed() const;
    void MarkDisposed();
    void RunDispose();

private:
    static Runtime::Task<> ParametersLifecycle(std::shared_ptr<ComponentState> state, bool first);
    static Runtime::Task<> AfterRenderLifecycle(std::shared_ptr<ComponentState> state, bool first);
    static Runtime::Task<> DisposeLifecycle(std::shared_ptr<ComponentState> state);
    const std::shared_ptr<const RenderAuthor>& Author();
    void Report(std::exception_ptr exception, std::string_view source);

    Renderer& renderer_;
    std::weak_ptr<bool> rendererAlive_;
    std::shared_ptr<ComponentBase> component_;
    ComponentState* parent_;
    int depth_;
    std::uint64_t anchorId_ = 0;
    std::vector<RenderFrame> frames_;
    std::vector<RenderFrame> spareFrames_;  // the render before last, emptied: reused storage
    std::shared_ptr<const RenderAuthor> author_;
    int renderCount_ = 0;
    bool initialized_ = false;
    bool pendingRender_ = false;
    bool building_ = false;
    bool afterRenderDone_ = false;
};

}  // namespace Velmora::Components
