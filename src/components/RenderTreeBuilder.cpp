/*
 * Records a render as one flat list of frames. Text, markup, titles, elements and components are
 * appended through OpenChild, which also asks the matcher which frame of the previous render the
 * new one continues; attributes and handlers are added behind the innermost open element. The
 * stack of open elements holds indices, from which closing works out each element's length. While
 * it lives, a builder is its thread's current author scope, so nested builders must end in reverse
 * order of creation.
 */
#include "components/RenderTreeBuilder.h"

#include <algorithm>
#include <stdexcept>

#include "components/ComponentState.h"
#include "components/FrameMatcher.h"

namespace Velmora::Components {

namespace {

const std::vector<RenderFrame> kNoFrames;

std::uint64_t SequenceOf(const std::source_location& location) {
    auto file = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(location.file_name()));
    return file * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(location.line()) << 24) ^
           location.column();
}

// Attributes that live as DOM properties: what the user changes is the property, not the
// attribute, so only setting the property keeps the element showing what the component says.
bool IsProperty(std::string_view tag, std::string_view name) {
    if (name == "value") return tag == "input" || tag == "textarea" || tag == "select";
    if (name == "checked") return tag == "input";
    return false;
}

// A text or attribute value; a shared one (from an AppendOnlyText) is kept by reference.
void SetValue(RenderFrame& frame, std::string_view text,
              const std::shared_ptr<const std::string>& shared) {
    // Both branches reset the other form, because Attribute may reuse a frame that held a value of
    // the other kind.
    frame.SharedValue = shared;
    if (shared) {
        frame.SharedLength = text.size();
        frame.Value.clear();
    } else {
        frame.SharedLength = 0;
        frame.Value = text;
    }
}

}  // namespace

RenderTreeBuilder::RenderTreeBuilder()
    : previous_(&kNoFrames),
      author_(RenderFragment::CurrentAuthor()),
      matcher_(std::make_unique<FrameMatcher>(kNoFrames)) {
    // Inside a render the builder inherits that render's author; outside one it gets an empty
    // author, because author_ is dereferenced without a null check.
    if (!author_) author_ = std::make_shared<RenderAuthor>();
    previousAuthor_ = RenderFragment::ExchangeCurrentAuthor(author_);
}

// `previous` must not be null and has to outlive the builder, since OpenComponent reads child
// states through it.
RenderTreeBuilder::RenderTreeBuilder(ComponentState& owner,
                                     const std::vector<RenderFrame>* previous,
                                     std::shared_ptr<const RenderAuthor> author,
                                     std::vector<RenderFrame> storage)
    : owner_(&owner),
      previous_(previous),
      author_(std::move(author)),
      frames_(std::move(storage)),
      matcher_(std::make_unique<FrameMatcher>(*previous)) {
    frames_.reserve(previous->size());  // renders mostly keep their size
    previousAuthor_ = RenderFragment::ExchangeCurrentAuthor(author_);
}

RenderTreeBuilder::~RenderTreeBuilder() {
    RenderFragment::ExchangeCurrentAuthor(std::move(previousAuthor_));
}

std::int32_t RenderTreeBuilder::OpenChild(FrameKind kind, std::string_view name,
                                          const std::type_info* type, const Location& location) {
    RenderKey key;
    // Only an element or component takes the pending key. Any other child discards it, so Key,
    // Text, Element leaves the element without a key.
    if (kind == FrameKind::Element || kind == FrameKind::Component) key = std::move(pendingKey_);
    pendingKey_ = RenderKey();
    // The parent now has a child, so its attribute position ends here.
    attributesOpen_ = false;

    RenderFrame& frame = frames_.emplace_back();
    frame.Kind = kind;
    frame.Sequence = SequenceOf(location);
    // The key is moved into the frame only after the matcher has read it.
    frame.Match = matcher_->Match(kind, name, type, frame.Sequence, key);
    frame.Key = std::move(key);
    // Callers get an index because later appends can reallocate frames_ and invalidate references.
    return static_cast<std::int32_t>(frames_.size() - 1);
}

void RenderTreeBuilder::OpenElement(std::string_view tag, AttributeList attributes,
                                    const Location& location) {
    std::int32_t index = OpenChild(FrameKind::Element, tag, nullptr, location);
    frames_[index].Name = tag;
    openElements_.push_back(index);
    // Children are matched below the frame this element continues; the LeaveChildren in
    // CloseElement must pair with this call.
    matcher_->EnterChildren(frames_[index].Match);
    attributesOpen_ = true;
    // The scope is written as a true boolean attribute with an empty value. It comes first, so a
    // listed attribute of the same name replaces it.
    if (!author_->StyleScope.empty()) Attribute(author_->StyleScope, true);
    for (const auto& attribute : attributes) Attribute(attribute.Name, attribute.Value);
}

void RenderTreeBuilder::CloseElement() {
    std::int32_t index = openElements_.back();
    openElements_.pop_back();
    // An element at index 3 closed when there are 8 frames gets length 5: itself and the four
    // frames after it.
    frames_[index].Length = static_cast<std::uint32_t>(frames_.size() - index);
    matcher_->LeaveChildren();
    attributesOpen_ = false;
}

void RenderTreeBuilder::Element(std::string_view tag, Location location) {
    OpenElement(tag, {}, location);
    CloseElement();
}

void RenderTreeBuilder::Element(std::string_view tag, AttributeList attributes, Location location) {
    OpenElement(tag, attributes, location);
    CloseElement();
}

void RenderTreeBuilder::Element(std::string_view tag, AttributeList attributes,
                                std::string_view text, Location location) {
    OpenElement(tag, attributes, location);
    std::int32_t index = OpenChild(FrameKind::Text, {}, nullptr, location);
    frames_[index].Value = text;
    CloseElement();
}

void RenderTreeBuilder::RequireAttributePosition(std::string_view what) const {
    if (openElements_.empty() || !attributesOpen_) {
        throw std::logic_error(std::string(what) +
                               " must be written inside an element, before its children");
    }
}

void RenderTreeBuilder::Attribute(std::string_view name, const AttributeValue& value) {
    RequireAttributePosition("attributes");
    const std::string& tag = frames_[openElements_.back()].Name;
    bool property = IsProperty(tag, name);
    // Attributes are accepted only before children, so every frame after the open element still
    // belongs to it.
    auto existing = std::find_if(
        frames_.begin() + openElements_.back() + 1, frames_.end(), [&](const RenderFrame& frame) {
            return frame.Kind == FrameKind::Attribute && frame.Name == name;
        });
    // False removes a plain attribute, but a property keeps its frame so that false can be set:
    // `checked` on an input gets flags 3 for false and 7 for true.
    bool absent = value.GetKind() == AttributeValue::Kind::Absent ||
                  (!property && value.GetKind() == AttributeValue::Kind::Bool && !value.Bool());
    if (absent) {
        if (existing != frames_.end()) frames_.erase(existing);
        return;
    }
    if (existing == frames_.end()) {
        // Appending may move the frames, so `tag` must not be used from here on and the iterator
        // is taken anew.
        frames_.emplace_back();
        existing = frames_.end() - 1;
    }
    RenderFrame& frame = *existing;
    frame.Kind = FrameKind::Attribute;
    frame.Name = name;
    frame.Flags = property ? RenderFrame::PropertyFlag : 0;
    if (value.GetKind() == AttributeValue::Kind::Bool) {
        SetValue(frame, {}, nullptr);
        if (property) {
            frame.Flags |= RenderFrame::BoolValueFlag;
            if (value.Bool()) frame.Flags |= RenderFrame::TrueFlag;
        }
    } else {
        SetValue(frame, value.Text(), value.SharedText());
    }
}

// Stores only the address, so the target must still exist when the reference is filled in. A
// second call for the same element replaces the first.
void RenderTreeBuilder::Ref(ElementReference& target) {
    RequireAttributePosition("element references");
    frames_[openElements_.back()].Capture = &target;
}

void RenderTreeBuilder::On(std::string_view eventType, EventFlags flags) {
    AddHandler(eventType, nullptr, flags);
}

void RenderTreeBuilder::AddHandler(std::string_view eventType,
                                   std::shared_ptr<EventHandlerBinding> binding, EventFlags flags) {
    RequireAttributePosition("event handlers");
    auto existing = std::find_if(
        frames_.begin() + openElements_.back() + 1, frames_.end(), [&](const RenderFrame& frame) {
            return frame.Kind == FrameKind::Handler && frame.Name == eventType;
        });
    // A callback without delegate arrives as a null binding. Without flags it also removes an
    // earlier handler for the event; with flags the frame stays and its Handler is null.
    if (!binding && flags == EventFlags::None) {
        if (existing != frames_.end()) frames_.erase(existing);
        return;
    }
    if (existing == frames_.end()) {
        frames_.emplace_back();
        existing = frames_.end() - 1;
    }
    existing->Kind = FrameKind::Handler;
    existing->Name = eventType;
    existing->Flags = static_cast<std::uint8_t>(flags);
    existing->Handler = std::move(binding);
}

void RenderTreeBuilder::Text(std::string_view text, Location location) {
    std::int32_t index = OpenChild(FrameKind::Text, {}, nullptr, location);
    frames_[index].Value = text;
}

void RenderTreeBuilder::Text(const AppendOnlyText& text, Location location) {
    std::int32_t index = OpenChild(FrameKind::Text, {}, nullptr, location);
    SetValue(frames_[index], text.View(), text.Storage());
}

void RenderTreeBuilder::Markup(std::string_view html, Location location) {
    // The markup itself is passed to the matcher as the name, whereas text and titles pass an
    // empty one.
    std::int32_t index = OpenChild(FrameKind::Markup, html, nullptr, location);
    frames_[index].Value = html;
}

void RenderTreeBuilder::DocumentTitle(std::string_view title, Location location) {
    std::int32_t index = OpenChild(FrameKind::Title, {}, nullptr, location);
    frames_[index].Value = title;
}

void RenderTreeBuilder::Content(const RenderFragment& fragment) {
    if (!fragment) return;
    // A fragment created while no author was current runs under this builder's present author.
    if (!fragment.Author()) {
        fragment.Function()(*this);
        return;
    }
    // Both places must change together: author_ supplies the style scope and handler receiver,
    // while the thread's current author is what fragments created inside will remember. Both are
    // restored on an exception too.
    auto saved = std::exchange(author_, fragment.Author());
    auto savedCurrent = RenderFragment::ExchangeCurrentAuthor(author_);
    try {
        fragment.Function()(*this);
    } catch (...) {
        author_ = std::move(saved);
        RenderFragment::ExchangeCurrentAuthor(std::move(savedCurrent));
        throw;
    }
    author_ = std::move(saved);
    RenderFragment::ExchangeCurrentAuthor(std::move(savedCurrent));
}

// The key waits for the next OpenChild; calling this twice before then keeps the last key.
RenderTreeBuilder& RenderTreeBuilder::Key(RenderKey key) {
    pendingKey_ = std::move(key);
    return *this;
}

std::shared_ptr<ComponentBase> RenderTreeBuilder::Component(
    const std::type_info& type, const std::function<std::shared_ptr<ComponentBase>()>& factory,
    Location location) {
    return OpenComponent(type, factory, location);
}

std::shared_ptr<ComponentBase> RenderTreeBuilder::OpenComponent(
    const std::type_info& type, const std::function<std::shared_ptr<ComponentBase>()>& factory,
    const Location& location) {
    if (!owner_) throw std::logic_error("this render tree cannot hold components");
    std::int32_t index = OpenChild(FrameKind::Component, {}, &type, location);
    frames_[index].ComponentType = &type;
    std::shared_ptr<ComponentState> state;
    // A matched component carries over its state, so the instance keeps its fields and the factory
    // is not called.
    if (frames_[index].Match >= 0) {
        state = (*previous_)[frames_[index].Match].Component;
    } else {
        state = owner_->CreateChild(factory());
    }
    frames_[index].Component = state;
    return state->ComponentPointer();
}

std::string RenderTreeBuilder::CollectText() const {
    std::string text;
    // The flat list includes text nested in elements at any depth, but not the text of child
    // components, whose frames live in their own states.
    for (const auto& frame : frames_) {
        if (frame.Kind == FrameKind::Text) text += frame.ValueText();
    }
    return text;
}

std::vector<RenderFrame> RenderTreeBuilder::TakeFrames() {
    // An exception from an element's content skips CloseElement, so a caller that catches it
    // midway and carries on ends up here.
    if (!openElements_.empty()) throw std::logic_error("an element was left open");
    return std::move(frames_);
}

}  // namespace Velmora::Components
