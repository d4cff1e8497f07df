/*
 * Pairs new frames with previous ones by walking both trees together, with one Scope on a stack
 * for each open element. While siblings agree, Match only compares the next previous child and
 * steps over its subtree by Length. At the first disagreement it indexes the children still left
 * and uses that index until the scope is left. EnterChildren and LeaveChildren must therefore be
 * balanced around each element's children.
 */
#include "components/FrameMatcher.h"

#include <unordered_map>

namespace Velmora::Components {

namespace {

// Key is borrowed: stored entries point into the previous frames and a lookup points to the
// caller's key. The previous vector must stay unchanged while an index exists.
struct Identity {
    std::uint64_t Sequence;
    const RenderKey* Key;
};

struct IdentityHash {
    std::size_t operator()(const Identity& identity) const {
        return identity.Sequence * 0x9E3779B97F4A7C15ull ^ identity.Key->Hash();
    }
};

// Compares the keys themselves, not their addresses, since a lookup's key is a different object
// from the stored one.
struct IdentityEqual {
    bool operator()(const Identity& a, const Identity& b) const {
        return a.Sequence == b.Sequence && *a.Key == *b.Key;
    }
};

// Attribute and handler frames sit between an element and its first child and are skipped when a
// scope is entered.
bool IsChild(const RenderFrame& frame) {
    return frame.Kind != FrameKind::Attribute && frame.Kind != FrameKind::Handler;
}

}  // namespace

// The remaining previous children of one sibling list, queued per identity in document order.
struct FrameMatcher::SiblingIndex {
    struct Queue {
        std::int32_t Head;
        std::int32_t Tail;
    };
    std::unordered_map<Identity, Queue, IdentityHash, IdentityEqual> Queues;
    // Links each frame index to the next one of equal identity. Siblings at 5, 8 and 11 give Head
    // 5, Tail 11 and links 5 to 8 and 8 to 11.
    std::unordered_map<std::int32_t, std::int32_t> NextOf;
};

FrameMatcher::FrameMatcher(const std::vector<RenderFrame>& previous) : previous_(previous) {
    Scope root;
    root.End = static_cast<std::int32_t>(previous.size());
    scopes_.push_back(std::move(root));
}

FrameMatcher::~FrameMatcher() = default;

// An element at 4 with Length 6 and two attributes gives Next 7 and End 10. For -1 the scope stays
// empty, so nothing inside it matches, but it is still pushed for LeaveChildren to pop.
void FrameMatcher::EnterChildren(std::int32_t previousElement) {
    Scope scope;
    if (previousElement >= 0) {
        const RenderFrame& element = previous_[previousElement];
        scope.End = previousElement + static_cast<std::int32_t>(element.Length);
        scope.Next = previousElement + 1;
        while (scope.Next < scope.End && !IsChild(previous_[scope.Next])) ++scope.Next;
    }
    scopes_.push_back(std::move(scope));
}

void FrameMatcher::LeaveChildren() {
    scopes_.pop_back();
}

// `name` is the tag for an element and the content for markup. `type` is dereferenced for
// components, so it must not be null there.
bool FrameMatcher::Compatible(const RenderFrame& old, FrameKind kind, std::string_view name,
                              const std::type_info* type) const {
    if (old.Kind != kind) return false;
    switch (kind) {
        case FrameKind::Element:
            return old.Name == name;
        case FrameKind::Markup:
            return old.Value == name;
        case FrameKind::Component:
            return *old.ComponentType == *type;
        default:
            return true;
    }
}

// Starting at Next leaves out children already matched, so none of them can be handed out twice.
void FrameMatcher::BuildIndex(Scope& scope) {
    scope.Index = std::make_unique<SiblingIndex>();
    for (std::int32_t i = scope.Next; i < scope.End;
         i += static_cast<std::int32_t>(previous_[i].Length)) {
        Identity identity{previous_[i].Sequence, &previous_[i].Key};
        auto [it, inserted] = scope.Index->Queues.try_emplace(identity, SiblingIndex::Queue{i, i});
        if (!inserted) {
            scope.Index->NextOf[it->second.Tail] = i;
            it->second.Tail = i;
        }
    }
}

// With previous children A, B, C and new children A, C, A matches directly, C disagrees with B,
// and the index built from B and C then finds C. B is never returned and has no successor.
std::int32_t FrameMatcher::Match(FrameKind kind, std::string_view name, const std::type_info* type,
                                 std::uint64_t sequence, const RenderKey& key) {
    Scope& scope = scopes_.back();
    if (!scope.Index) {
        if (scope.Next >= scope.End) return -1;
        const RenderFrame& expected = previous_[scope.Next];
        if (expected.Sequence == sequence && expected.Key == key &&
            Compatible(expected, kind, name, type)) {
            std::int32_t match = scope.Next;
            scope.Next += static_cast<std::int32_t>(expected.Length);
            return match;
        }
        BuildIndex(scope);
    }
    auto it = scope.Index->Queues.find(Identity{sequence, &key});
    if (it == scope.Index->Queues.end()) return -1;
    // The candidate leaves its queue before the compatibility check, so an incompatible one is
    // used up and the next sibling of the same identity gets the following entry.
    std::int32_t candidate = it->second.Head;
    auto next = scope.Index->NextOf.find(candidate);
    if (next == scope.Index->NextOf.end()) {
        scope.Index->Queues.erase(it);
    } else {
        it->second.Head = next->second;
    }
    return Compatible(previous_[candidate], kind, name, type) ? candidate : -1;
}

}  // namespace Velmora::Components
