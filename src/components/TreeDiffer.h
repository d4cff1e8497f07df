#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "components/RenderFrame.h"

namespace Velmora::Components {

class ComponentState;
class PatchWriter;
class Renderer;

// Compares a component's new render tree with its previous one (frames already matched by the
// builder) and writes the patches that turn the page's nodes of the one into the other. Sibling
// lists are walked from the end, so each new or moved child is placed before the first node of
// the child that follows it; children that keep their relative order (the longest increasing run
// of previous positions) stay where they are. New nodes get ids, handlers get registered, and
// removed components are handed to the renderer for disposal.
class TreeDiffer {
public:
    TreeDiffer(Renderer& renderer, ComponentState& component, std::vector<RenderFrame>& next);

    void Run();

private:
    void DiffChildren(std::int32_t newFirst, std::int32_t newEnd, std::int32_t oldFirst,
                      std::int32_t oldEnd, std::uint64_t parent, std::uint64_t endBefore);
    std::uint64_t InsertRun(const std::vector<std::int32_t>& children, std::size_t first,
                            std::size_t last, std::uint64_t parent, std::uint64_t before);
    void WriteNewNode(std::int32_t index);
    void WriteNewElement(std::int32_t index);
    void UpdateRetained(std::int32_t index);
    void UpdateElement(std::int32_t index);
    void UpdateAttributes(std::int32_t index, std::int32_t oldIndex);
    void UpdateAttribute(std::uint64_t node, const RenderFrame* oldFrame, const RenderFrame& frame);
    void ResetProperty(std::uint64_t node, const RenderFrame& oldFrame);
    void UpdateHandler(std::uint64_t node, const RenderFrame* oldFrame, RenderFrame& frame);
    void RegisterHandler(std::uint64_t node, RenderFrame& frame);
    void RemoveOld(std::int32_t oldIndex);
    void Move(std::int32_t index, std::uint64_t parent, std::uint64_t before);
    std::uint64_t FirstNode(const RenderFrame& frame) const;
    std::int32_t FirstChild(const std::vector<RenderFrame>& frames, std::int32_t element) const;
    void FlushTitles();

    Renderer& renderer_;
    ComponentState& component_;
    PatchWriter& writer_;
    const std::vector<RenderFrame>& old_;
    std::vector<RenderFrame>& new_;
    std::vector<bool> oldMatched_;
    std::vector<std::string_view> pendingTitles_;
};

}  // namespace Velmora::Components
