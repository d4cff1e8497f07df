#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "components/RenderFrame.h"

namespace Velmora::Components {

// Finds, while a new render tree is being written, the frame of the previous tree that each new
// frame continues. Children of a matched element are looked for among the children of its
// previous frame: a child continues the previous child written at the same source location with
// the same key (unkeyed ones in order of appearance) when its kind and tag or component type are
// the same. Trees that keep their shape are matched in one pass; after the first difference in a
// list of siblings, the rest of that list is looked up through an index.
class FrameMatcher {
public:
    explicit FrameMatcher(const std::vector<RenderFrame>& previous);
    ~FrameMatcher();

    // The previous frame that a new child continues, or -1.
    std::int32_t Match(FrameKind kind, std::string_view name, const std::type_info* type,
                       std::uint64_t sequence, const RenderKey& key);

    // Enters the children of the element just opened, whose previous frame is `previousElement`
    // (or -1 when it has none).
    void EnterChildren(std::int32_t previousElement);
    void LeaveChildren();

private:
    struct SiblingIndex;
    struct Scope {
        std::int32_t Next = 0;  // the previous child expected next while the lists agree
        std::int32_t End = 0;
        std::unique_ptr<SiblingIndex> Index;  // built at the first disagreement
    };

    bool Compatible(const RenderFrame& old, FrameKind kind, std::string_view name,
                    const std::type_info* type) const;
    void BuildIndex(Scope& scope);

    const std::vector<RenderFrame>& previous_;
    std::vector<Scope> scopes_;
};

}  // namespace Velmora::Components
