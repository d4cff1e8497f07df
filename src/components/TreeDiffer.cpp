/*
 * Compares a component's new frames with those of its last render, writes the differences as
 * patches and fills node and handler ids into the new frames. Both lists are flat: an element is
 * followed by its attributes and handlers, then by its children, and Length spans the whole
 * subtree including the frame itself. Match must be set before Run starts; it holds the index of
 * the old counterpart, or a negative value for a new frame. DiffChildren handles one list of
 * siblings: it removes unmatched old ones, sends retained ones through UpdateRetained, which
 * recurses by way of UpdateElement, and passes runs of new ones to InsertRun.
 */
#include "components/TreeDiffer.h"

#include <algorithm>

#include "components/ComponentState.h"
#include "components/Renderer.h"

namespace Velmora::Components {

namespace {

// Titles count as children although they create no node, so code that needs a node to insert
// before has to skip them.
bool IsChild(const RenderFrame& frame) {
    return frame.Kind != FrameKind::Attribute && frame.Kind != FrameKind::Handler;
}

bool IsProperty(const RenderFrame& frame) {
    return (frame.Flags & RenderFrame::PropertyFlag) != 0;
}

// A bool property carries its value in TrueFlag and not in the value text, so the two kinds must
// be told apart before reading either.
bool IsBoolProperty(const RenderFrame& frame) {
    return (frame.Flags & RenderFrame::BoolValueFlag) != 0;
}

bool BoolValue(const RenderFrame& frame) {
    return (frame.Flags & RenderFrame::TrueFlag) != 0;
}

enum class ValueChange { None, Append, Replace };

// How a retained text or attribute value changed. A new value that extends a non-empty old one
// is an append of its suffix. The same append-only text, grown, is told apart by its storage and
// lengths alone: the part already rendered cannot have changed.
ValueChange CompareValues(const RenderFrame& old, const RenderFrame& frame) {
    if (frame.SharedValue && frame.SharedValue == old.SharedValue &&
        frame.SharedLength >= old.SharedLength) {
        // Growth from length 0 is a replacement, following the same rule as plain values below: ""
        // to "ab" replaces, "ab" to "abc" appends, and "abc" to "ab" replaces.
        if (frame.SharedLength == old.SharedLength) return ValueChange::None;
        return old.SharedLength == 0 ? ValueChange::Replace : ValueChange::Append;
    }
    std::string_view value = frame.ValueText();
    std::string_view previous = old.ValueText();
    if (value == previous) return ValueChange::None;
    if (!previous.empty() && value.size() > previous.size() && value.starts_with(previous)) {
        return ValueChange::Append;
    }
    return ValueChange::Replace;
}

// Meant for a pair that CompareValues called Append: "Hello" grown to "Hello you" gives " you".
// With a new value shorter than the old one, substr would throw.
std::string_view AppendedSuffix(const RenderFrame& old, const RenderFrame& frame) {
    return frame.ValueText().substr(old.ValueText().size());
}

// Positions (into `values`) of one longest strictly increasing subsequence.
std::vector<bool> LongestIncreasingRun(const std::vector<std::int32_t>& values) {
    // For 0, 3, 1, 2 the tails grow to the positions of 0 and 3, then 1 takes the place of 3, and
    // 2 extends the run. Following previous back from 2 marks 0, 1 and 2, so 3 is the one left
    // out.
    std::vector<std::size_t> tails;  // position of the smallest tail of each run length
    std::vector<std::size_t> previous(values.size(), SIZE_MAX);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Tail values rise with run length, which is what allows a binary search for the first
        // tail not smaller than this value. The tail before it becomes the predecessor.
        auto it = std::lower_bound(
            tails.begin(), tails.end(), values[i],
            [&](std::size_t position, std::int32_t value) { return values[position] < value; });
        if (it != tails.begin()) previous[i] = *(it - 1);
        if (it == tails.end()) {
            tails.push_back(i);
        } else {
            *it = i;
        }
    }
    std::vector<bool> inRun(values.size(), false);
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) {
        inRun[i] = true;
    }
    return inRun;
}

}  // namespace

// Calling Writer() opens a batch if none is open, so a render that changes nothing still leads to
// one being sent.
TreeDiffer::TreeDiffer(Renderer& renderer, ComponentState& component,
                       std::vector<RenderFrame>& next)
    : renderer_(renderer),
      component_(component),
      writer_(renderer.Writer()),
      old_(component.Frames()),
      new_(next) {}

void TreeDiffer::Run() {
    oldMatched_.assign(old_.size(), false);
    for (const auto& frame : new_) {
        // Attributes and handlers are left out because UpdateAttributes pairs them by kind and
        // name.
        if (frame.Match >= 0 && IsChild(frame)) oldMatched_[frame.Match] = true;
    }
    // The top level passes parent 0 even for a component nested in an element. What places its
    // nodes is the anchor, which comes after the last of them.
    DiffChildren(0, static_cast<std::int32_t>(new_.size()), 0,
                 static_cast<std::int32_t>(old_.size()), 0, component_.AnchorId());
    FlushTitles();
}

// Skips the attributes and handlers behind the element. With the element at 4, Length 5 and two
// attributes, the result is 7 and the children end before 9. Without children the result equals
// that end.
std::int32_t TreeDiffer::FirstChild(const std::vector<RenderFrame>& frames,
                                    std::int32_t element) const {
    std::int32_t end = element + static_cast<std::int32_t>(frames[element].Length);
    std::int32_t child = element + 1;
    while (child < end && !IsChild(frames[child])) ++child;
    return child;
}

void TreeDiffer::DiffChildren(std::int32_t newFirst, std::int32_t newEnd, std::int32_t oldFirst,
                              std::int32_t oldEnd, std::uint64_t parent, std::uint64_t endBefore) {
    // Removal comes first, so the steps below deal with surviving and new siblings alone. Stepping
    // by Length passes over nested frames, which go with their parent.
    for (std::int32_t o = oldFirst; o < oldEnd; o += static_cast<std::int32_t>(old_[o].Length)) {
        if (!oldMatched_[o]) RemoveOld(o);
    }

    std::vector<std::int32_t> children;
    std::vector<std::int32_t> retainedPositions;  // previous positions of retained children
    bool inOrder = true;
    for (std::int32_t n = newFirst; n < newEnd; n += static_cast<std::int32_t>(new_[n].Length)) {
        children.push_back(n);
        if (new_[n].Match >= 0) {
            if (!retainedPositions.empty() && new_[n].Match < retainedPositions.back())
                inOrder = false;
            retainedPositions.push_back(new_[n].Match);
        }
    }
    // Retained children on one longest increasing run stay put and the others move, which keeps
    // the number of moves smallest. Old order A, B, C rendered as C, A, B gives positions 2, 0, 1:
    // A and B stay, and C moves before A. When the order is unchanged, this stays empty and is not
    // read.
    std::vector<bool> stays;
    if (!inOrder) stays = LongestIncreasingRun(retainedPositions);

    // Walking from last to first means that before names a node already in its final place, so
    // each insert or move can refer to it. It starts as endBefore, where 0 stands for the end of
    // the parent.
    std::uint64_t before = endBefore;
    std::size_t retainedIndex = retainedPositions.size();
    std::size_t runLast = SIZE_MAX;  // last child of the run of new children being gathered
    for (std::size_t k = children.size(); k-- > 0;) {
        std::int32_t n = children[k];
        if (new_[n].Match < 0) {
            if (runLast == SIZE_MAX) runLast = k;
            continue;
        }
        // A retained child ends the run of new ones that follow it. For new a, new b, retained c,
        // the run is still open when the loop ends and is inserted before c by the call after the
        // loop.
        if (runLast != SIZE_MAX) {
            before = InsertRun(children, k + 1, runLast, parent, before);
            runLast = SIZE_MAX;
        }
        --retainedIndex;
        // Must come before Move and FirstNode, because it copies the node id from the old frame
        // into the new one.
        UpdateRetained(n);
        if (!inOrder && !stays[retainedIndex]) Move(n, parent, before);
        if (new_[n].Kind != FrameKind::Title) before = FirstNode(new_[n]);
    }
    if (runLast != SIZE_MAX) InsertRun(children, 0, runLast, parent, before);
}

// Writes neighbouring new children as one insert and returns the node that whatever precedes them
// must go before: their first node, or the unchanged before when the run holds nothing but titles.
std::uint64_t TreeDiffer::InsertRun(const std::vector<std::int32_t>& children, std::size_t first,
                                    std::size_t last, std::uint64_t parent, std::uint64_t before) {
    std::uint64_t firstNode = before;
    bool hasNodes = std::any_of(children.begin() + first, children.begin() + last + 1,
                                [&](std::int32_t n) { return new_[n].Kind != FrameKind::Title; });
    if (hasNodes) {
        writer_.BeginInsert(parent, before);
        for (std::size_t k = first; k <= last; ++k) WriteNewNode(children[k]);
        writer_.EndInsert();
        // Looked up after writing, because WriteNewNode is what assigns the ids.
        for (std::size_t k = first; k <= last; ++k) {
            if (new_[children[k]].Kind != FrameKind::Title) {
                firstNode = FirstNode(new_[children[k]]);
                break;
            }
        }
    } else {
        for (std::size_t k = first; k <= last; ++k) WriteNewNode(children[k]);
    }
    // Waits until the insert is closed, as a title patch must not land among the nodes being
    // listed.
    FlushTitles();
    return firstNode;
}

void TreeDiffer::WriteNewNode(std::int32_t index) {
    RenderFrame& frame = new_[index];
    switch (frame.Kind) {
        case FrameKind::Element:
            WriteNewElement(index);
            break;
        case FrameKind::Text:
        case FrameKind::Markup:
            frame.Id = renderer_.NewNodeId();
            writer_.OpenArray();
            writer_.Number(static_cast<std::uint64_t>(
                frame.Kind == FrameKind::Text ? PatchNodeKind::Text : PatchNodeKind::Markup));
            writer_.Number(frame.Id);
            writer_.String(frame.ValueText());
            writer_.CloseArray();
            break;
        case FrameKind::Component:
            // Only the anchor is written here. The component's own nodes follow when it renders,
            // inserted before this anchor.
            frame.Component->SetAnchorId(renderer_.NewNodeId());
            writer_.OpenArray();
            writer_.Number(static_cast<std::uint64_t>(PatchNodeKind::Anchor));
            writer_.Number(frame.Component->AnchorId());
            writer_.CloseArray();
            break;
        case FrameKind::Title:
            pendingTitles_.push_back(frame.Value);
            break;
        default:
            break;
    }
}

// [1, id, tag, attributes, children, handlers, properties]; trailing empty lists are left out
// and an empty list before a non-empty one is written as 0.
void TreeDiffer::WriteNewElement(std::int32_t index) {
    RenderFrame& element = new_[index];
    element.Id = renderer_.NewNodeId();
    std::int32_t firstChild = FirstChild(new_, index);
    std::int32_t end = index + static_cast<std::int32_t>(element.Length);

    bool hasAttributes = false, hasHandlers = false, hasProperties = false;
    for (std::int32_t i = index + 1; i < firstChild; ++i) {
        if (new_[i].Kind == FrameKind::Handler) {
            hasHandlers = true;
        } else if (IsProperty(new_[i])) {
            hasProperties = true;
        } else {
            hasAttributes = true;
        }
    }
    bool hasChildren = firstChild < end;
    // The last non-empty list decides how many are written. An element with just a handler gets 3:
    // attributes and children appear as 0, then comes the handler list, and properties are left
    // out.
    int sections = hasProperties ? 4 : hasHandlers ? 3 : hasChildren ? 2 : hasAttributes ? 1 : 0;

    writer_.OpenArray();
    writer_.Number(static_cast<std::uint64_t>(PatchNodeKind::Element));
    writer_.Number(element.Id);
    writer_.String(element.Name);
    auto section = [&](bool present, auto&& write) {
        if (!present) {
            writer_.Number(0);
            return;
        }
        writer_.OpenArray();
        write();
        writer_.CloseArray();
    };
    if (sections >= 1) {
        section(hasAttributes, [&] {
            for (std::int32_t i = index + 1; i < firstChild; ++i) {
                const RenderFrame& frame = new_[i];
                if (frame.Kind != FrameKind::Attribute || IsProperty(frame)) continue;
                writer_.String(frame.Name);
                writer_.String(frame.ValueText());
            }
        });
    }
    if (sections >= 2) {
        section(hasChildren, [&] {
            for (std::int32_t c = firstChild; c < end;
                 c += static_cast<std::int32_t>(new_[c].Length)) {
                WriteNewNode(c);
            }
        });
    }
    if (sections >= 3) {
        section(hasHandlers, [&] {
            for (std::int32_t i = index + 1; i < firstChild; ++i) {
                RenderFrame& frame = new_[i];
                if (frame.Kind != FrameKind::Handler) continue;
                // Registration assigns the id that is written two steps below, so it has to come
                // first.
                RegisterHandler(element.Id, frame);
                writer_.String(frame.Name);
                writer_.Number(frame.Id);
                writer_.Number(frame.Flags);
            }
        });
    }
    if (sections >= 4) {
        section(hasProperties, [&] {
            for (std::int32_t i = index + 1; i < firstChild; ++i) {
                const RenderFrame& frame = new_[i];
                if (frame.Kind != FrameKind::Attribute || !IsProperty(frame)) continue;
                writer_.String(frame.Name);
                if (IsBoolProperty(frame)) {
                    writer_.Bool(BoolValue(frame));
                } else {
                    writer_.String(frame.ValueText());
                }
            }
        });
    }
    writer_.CloseArray();
    if (element.Capture) *element.Capture = ElementReference{element.Id};
}

// Id 0 means there is no callback. A frame that kept its id from the last render finds its entry
// in the map and just swaps the binding, so the page can go on using the same id while events
// reach the newest callback. Node, owner and event type are set once, when the entry is created.
void TreeDiffer::RegisterHandler(std::uint64_t node, RenderFrame& frame) {
    if (!frame.Handler) {
        frame.Id = 0;
        return;
    }
    if (frame.Id == 0) frame.Id = renderer_.NewHandlerId();
    auto [it, added] = renderer_.handlers_.try_emplace(frame.Id);
    auto& registered = it->second;
    registered.Binding = frame.Handler;
    if (added) {
        registered.Node = node;
        registered.Owner = component_.weak_from_this();
        registered.EventType = frame.Name;
    }
}

// Carries ids over from the old frame, since the new list becomes the old one at the next diff.
// Retained components need nothing here: RenderComponent delivers their parameters after the diff.
void TreeDiffer::UpdateRetained(std::int32_t index) {
    RenderFrame& frame = new_[index];
    const RenderFrame& old = old_[frame.Match];
    switch (frame.Kind) {
        case FrameKind::Element:
            UpdateElement(index);
            break;
        case FrameKind::Text:
            frame.Id = old.Id;
            switch (CompareValues(old, frame)) {
                case ValueChange::None:
                    break;
                case ValueChange::Append:
                    writer_.AppendText(frame.Id, AppendedSuffix(old, frame));
                    break;
                case ValueChange::Replace:
                    writer_.SetText(frame.Id, frame.ValueText());
                    break;
            }
            break;
        case FrameKind::Markup:
            frame.Id = old.Id;  // matched only when the markup is the same
            break;
        case FrameKind::Title:
            if (frame.Value != old.Value) writer_.SetTitle(frame.Value);
            break;
        default:
            break;
    }
}

void TreeDiffer::UpdateElement(std::int32_t index) {
    RenderFrame& element = new_[index];
    std::int32_t oldIndex = element.Match;
    element.Id = old_[oldIndex].Id;
    UpdateAttributes(index, oldIndex);
    // Dropped after UpdateAttributes has compared against it. From here on the page shows the
    // rendered value, and a leftover entry would make the next diff compare with outdated input.
    if (!renderer_.liveValues_.empty()) renderer_.liveValues_.erase(element.Id);
    DiffChildren(FirstChild(new_, index), index + static_cast<std::int32_t>(element.Length),
                 FirstChild(old_, oldIndex),
                 oldIndex + static_cast<std::int32_t>(old_[oldIndex].Length), element.Id, 0);
    if (element.Capture) *element.Capture = ElementReference{element.Id};
}

void TreeDiffer::UpdateAttributes(std::int32_t index, std::int32_t oldIndex) {
    std::uint64_t node = new_[index].Id;
    std::int32_t newEnd = FirstChild(new_, index);
    std::int32_t oldEnd = FirstChild(old_, oldIndex);
    // Tries the same offset in the other list first, which hits at once when both lists have the
    // same layout, and searches by kind and name otherwise. A null result means the item is new.
    auto findOld = [&](const RenderFrame& frame, std::int32_t hint) -> const RenderFrame* {
        std::int32_t guess = oldIndex + 1 + hint;
        if (guess < oldEnd && old_[guess].Kind == frame.Kind && old_[guess].Name == frame.Name) {
            return &old_[guess];
        }
        for (std::int32_t o = oldIndex + 1; o < oldEnd; ++o) {
            if (old_[o].Kind == frame.Kind && old_[o].Name == frame.Name) return &old_[o];
        }
        return nullptr;
    };
    auto findNew = [&](const RenderFrame& frame, std::int32_t hint) -> bool {
        std::int32_t guess = index + 1 + hint;
        if (guess < newEnd && new_[guess].Kind == frame.Kind && new_[guess].Name == frame.Name) {
            return true;
        }
        for (std::int32_t n = index + 1; n < newEnd; ++n) {
            if (new_[n].Kind == frame.Kind && new_[n].Name == frame.Name) return true;
        }
        return false;
    };

    for (std::int32_t o = oldIndex + 1; o < oldEnd; ++o) {
        const RenderFrame& old = old_[o];
        if (findNew(old, o - oldIndex - 1)) continue;
        if (old.Kind == FrameKind::Handler) {
            writer_.DetachHandler(node, old.Name);
            if (old.Id != 0) renderer_.handlers_.erase(old.Id);
        } else if (IsProperty(old)) {
            // A property is set back to false or an empty text, where an attribute would be
            // removed.
            ResetProperty(node, old);
        } else {
            writer_.RemoveAttribute(node, old.Name);
        }
    }
    for (std::int32_t n = index + 1; n < newEnd; ++n) {
        RenderFrame& frame = new_[n];
        const RenderFrame* old = findOld(frame, n - index - 1);
        if (frame.Kind == FrameKind::Handler) {
            UpdateHandler(node, old, frame);
        } else {
            UpdateAttribute(node, old, frame);
        }
    }
}

void TreeDiffer::UpdateAttribute(std::uint64_t node, const RenderFrame* oldFrame,
                                 const RenderFrame& frame) {
    if (!IsProperty(frame)) {
        // An old frame of the same name may have been a property; its value says nothing about the
        // attribute, so the whole value is written.
        bool comparable = oldFrame && !IsProperty(*oldFrame);
        switch (comparable ? CompareValues(*oldFrame, frame) : ValueChange::Replace) {
            case ValueChange::None:
                break;
            case ValueChange::Append:
                writer_.AppendAttribute(node, frame.Name, AppendedSuffix(*oldFrame, frame));
                break;
            case ValueChange::Replace:
                writer_.SetAttribute(node, frame.Name, frame.ValueText());
                break;
        }
        return;
    }
    // What the page shows: the value the user last entered when an event reported one, else
    // what the previous render set.
    const Renderer::LiveValue* live = nullptr;
    if (auto it = renderer_.liveValues_.find(node); it != renderer_.liveValues_.end())
        live = &it->second;
    // Example: the last render set false, the user ticked the box and the new render says false
    // again. The live value true differs, so false is written; comparing with the old frame alone
    // would leave the box ticked. With nothing known, shown is empty, which differs from both
    // values.
    if (IsBoolProperty(frame)) {
        std::optional<bool> shown;
        if (live && live->Checked) {
            shown = live->Checked;
        } else if (oldFrame && IsBoolProperty(*oldFrame)) {
            shown = BoolValue(*oldFrame);
        }
        if (shown != BoolValue(frame)) writer_.SetProperty(node, frame.Name, BoolValue(frame));
        return;
    }
    // The same comparison for text: if the user typed "abc" and the render also gives "abc", no
    // patch is written even though the previous render held something else.
    std::optional<std::string_view> shown;
    if (live && live->Value) {
        shown = *live->Value;
    } else if (oldFrame && IsProperty(*oldFrame) && !IsBoolProperty(*oldFrame)) {
        shown = oldFrame->ValueText();
    }
    if (shown != frame.ValueText()) writer_.SetProperty(node, frame.Name, frame.ValueText());
}

void TreeDiffer::ResetProperty(std::uint64_t node, const RenderFrame& oldFrame) {
    if (IsBoolProperty(oldFrame)) {
        writer_.SetProperty(node, oldFrame.Name, false);
    } else {
        writer_.SetProperty(node, oldFrame.Name, std::string_view());
    }
}

// With old id 7 and a callback in the new frame, id 7 stays and a patch is needed only if the
// flags changed. If the callback is gone, 7 is erased and 0 is sent. Coming from 0,
// RegisterHandler assigns a fresh id, so the comparison has to follow it.
void TreeDiffer::UpdateHandler(std::uint64_t node, const RenderFrame* oldFrame,
                               RenderFrame& frame) {
    std::uint64_t oldId = oldFrame ? oldFrame->Id : 0;
    frame.Id = frame.Handler ? oldId : 0;
    if (oldId != 0 && frame.Id == 0) renderer_.handlers_.erase(oldId);
    RegisterHandler(node, frame);
    if (!oldFrame || frame.Id != oldId || frame.Flags != oldFrame->Flags) {
        writer_.AttachHandler(node, frame.Name, frame.Id, frame.Flags);
    }
}

void TreeDiffer::RemoveOld(std::int32_t oldIndex) {
    const RenderFrame& frame = old_[oldIndex];
    switch (frame.Kind) {
        case FrameKind::Element:
            writer_.Remove(frame.Id, frame.Id);
            // Removing the element's node covers its subtree in the page, but nested components,
            // handlers and live values must still be released here.
            renderer_.ReleaseFrames(old_, oldIndex, oldIndex + frame.Length);
            break;
        case FrameKind::Text:
        case FrameKind::Markup:
            writer_.Remove(frame.Id, frame.Id);
            break;
        case FrameKind::Component:
            // A component may own several sibling nodes, so the range from its first node through
            // its anchor is removed. A vanished title falls to the default case and leaves the
            // page title as it was.
            writer_.Remove(frame.Component->FirstNode(), frame.Component->AnchorId());
            renderer_.RemoveComponent(*frame.Component);
            break;
        default:
            break;
    }
}

// Takes a range of nodes: a single node is both its start and its end, while a component brings
// its anchor along, so later inserts before that anchor land in the new place.
void TreeDiffer::Move(std::int32_t index, std::uint64_t parent, std::uint64_t before) {
    const RenderFrame& frame = new_[index];
    switch (frame.Kind) {
        case FrameKind::Element:
        case FrameKind::Text:
        case FrameKind::Markup:
            writer_.Move(frame.Id, frame.Id, parent, before);
            break;
        case FrameKind::Component:
            writer_.Move(frame.Component->FirstNode(), frame.Component->AnchorId(), parent, before);
            break;
        default:
            break;
    }
}

// For a component this is the start of its range, not its anchor; inserting before the anchor
// would put the new node behind the component's content.
std::uint64_t TreeDiffer::FirstNode(const RenderFrame& frame) const {
    return frame.Kind == FrameKind::Component ? frame.Component->FirstNode() : frame.Id;
}

// Clearing the list keeps the flush after the next run from writing the same titles again.
void TreeDiffer::FlushTitles() {
    for (auto title : pendingTitles_) writer_.SetTitle(title);
    pendingTitles_.clear();
}

}  // namespace Velmora::Components
