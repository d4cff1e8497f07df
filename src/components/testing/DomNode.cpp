/*
 * Keeps a tree of text, comment and element nodes and turns it back into HTML or plain text. A
 * parent owns its children, and each child remembers its parent and its own iterator in the
 * parent's list, so inserting, detaching and stepping to a sibling need no search. This relies on
 * a list whose iterators survive changes to other entries. The field name_ holds an element's tag,
 * but the content of a text or comment node.
 */
#include "components/testing/DomNode.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

#include "components/testing/ElementQuery.h"
#include "components/testing/HtmlElementKinds.h"

namespace Velmora::Components::Testing {

namespace {

// HTML parsers take the content of these elements literally, so escaping it would change what it
// means.
bool IsRawTextElement(std::string_view tag) {
    return tag == "style" || tag == "script" || tag == "xmp" || tag == "iframe" ||
           tag == "noembed" || tag == "noframes" || tag == "plaintext";
}

// Ampersands and no-break spaces are escaped in both modes, double quotes only in attribute
// values, and angle brackets only in text.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += "&nbsp;";
            // A no-break space is two bytes in UTF-8, C2 A0, so the second is skipped as well.
            // Other characters that begin with C2 are copied byte by byte.
            ++i;
        } else if (attribute && c == '"') {
            out += "&quot;";
        } else if (!attribute && c == '<') {
            out += "&lt;";
        } else if (!attribute && c == '>') {
            out += "&gt;";
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

DomNode::DomNode(Kind kind, std::string nameOrData) : kind_(kind), name_(std::move(nameOrData)) {}

std::optional<std::string> DomNode::GetAttribute(std::string_view name) const {
    for (const auto& [attributeName, value] : attributes_) {
        if (attributeName == name) return value;
    }
    return std::nullopt;
}

// Compares whole whitespace-separated names: with the class "btn btn-big", "btn" matches but
// "btn-b" does not.
bool DomNode::HasClass(std::string_view name) const {
    auto classes = GetAttribute("class");
    if (!classes) return false;
    std::string_view rest = *classes;
    while (!rest.empty()) {
        auto start = rest.find_first_not_of(" \t\n\r\f");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        auto end = rest.find_first_of(" \t\n\r\f");
        // For the last name `end` is npos, and substr then takes all that remains.
        if (rest.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end);
    }
    return false;
}

// A string property wins over the markup, as a live value does in a browser. Without one, a
// textarea gives its text and other elements their attribute, or an empty string.
std::string DomNode::Value() const {
    if (auto it = properties_.find("value"); it != properties_.end()) {
        if (auto* text = std::get_if<std::string>(&it->second)) return *text;
    }
    if (name_ == "textarea") return TextContent();
    return GetAttribute("value").value_or("");
}

bool DomNode::Checked() const {
    if (auto it = properties_.find("checked"); it != properties_.end()) {
        // A property of false wins even when the attribute is present.
        if (auto* checked = std::get_if<bool>(&it->second)) return *checked;
    }
    return HasAttribute("checked");
}

const DomNode::Handler* DomNode::FindHandler(std::string_view eventType) const {
    auto it = handlers_.find(eventType);
    return it == handlers_.end() ? nullptr : &it->second;
}

std::string DomNode::TextContent() const {
    std::string text;
    CollectText(text);
    return text;
}

// Appends text in document order; comments add nothing.
void DomNode::CollectText(std::string& out) const {
    if (kind_ == Kind::Text) out += name_;
    for (const auto& child : children_) child->CollectText(out);
}

std::string DomNode::InnerHtml(bool withComments) const {
    std::string out;
    for (const auto& child : children_) child->Serialize(out, withComments);
    return out;
}

std::string DomNode::OuterHtml(bool withComments) const {
    std::string out;
    Serialize(out, withComments);
    return out;
}

void DomNode::Serialize(std::string& out, bool withComments) const {
    switch (kind_) {
        case Kind::Text:
            // Looks at the actual parent, so InnerHtml called on a style element also leaves its
            // text unescaped.
            if (parent_ && IsRawTextElement(parent_->name_)) {
                out += name_;
            } else {
                AppendEscaped(out, name_, false);
            }
            return;
        case Kind::Comment:
            if (withComments) out += "<!--" + name_ + "-->";
            return;
        case Kind::Element:
            break;
    }
    out += '<';
    out += name_;
    for (const auto& [name, value] : attributes_) {
        out += ' ';
        out += name;
        out += "=\"";
        AppendEscaped(out, value, true);
        out += '"';
    }
    out += '>';
    // Void elements have neither content nor an end tag.
    if (IsVoidElement(name_)) return;
    for (const auto& child : children_) child->Serialize(out, withComments);
    out += "</";
    out += name_;
    out += '>';
}

DomNode* DomNode::QuerySelector(std::string_view selector) {
    auto all = QuerySelectorAll(selector);
    return all.empty() ? nullptr : all.front();
}

std::vector<DomNode*> DomNode::QuerySelectorAll(std::string_view selector) {
    return ElementQuery(selector).FindAll(*this);
}

void DomNode::SetAttribute(std::string_view name, std::string_view value) {
    for (auto& [attributeName, attributeValue] : attributes_) {
        if (attributeName == name) {
            // Replaced in place, so the attribute keeps its position in the serialized HTML.
            attributeValue = value;
            return;
        }
    }
    attributes_.emplace_back(std::string(name), std::string(value));
}

void DomNode::RemoveAttribute(std::string_view name) {
    std::erase_if(attributes_, [&](const auto& attribute) { return attribute.first == name; });
}

void DomNode::SetProperty(std::string_view name, PropertyValue value) {
    properties_.insert_or_assign(std::string(name), std::move(value));
}

void DomNode::SetHandler(std::string_view eventType, Handler handler) {
    handlers_.insert_or_assign(std::string(eventType), handler);
}

void DomNode::RemoveHandler(std::string_view eventType) {
    if (auto it = handlers_.find(eventType); it != handlers_.end()) handlers_.erase(it);
}

DomNode& DomNode::Append(std::unique_ptr<DomNode> child) {
    return InsertBefore(std::move(child), nullptr);
}

// Takes ownership of the child and puts it in front of `before`, or at the end when that is null.
// The reference is checked first, so a wrong one leaves the list unchanged.
DomNode& DomNode::InsertBefore(std::unique_ptr<DomNode> child, const DomNode* before) {
    if (before && before->parent_ != this)
        throw std::logic_error("the reference node is not a child");
    // Taken before the move, which empties `child`; the node itself stays at the same address.
    DomNode& node = *child;
    node.parent_ = this;
    node.position_ =
        children_.insert(before ? before->position_ : children_.end(), std::move(child));
    return node;
}

std::unique_ptr<DomNode> DomNode::Detach() {
    if (!parent_) throw std::logic_error("the node has no parent");
    // Ownership is taken out of the list entry first, since erasing an entry that still owned the
    // node would destroy it.
    std::unique_ptr<DomNode> self = std::move(*position_);
    parent_->children_.erase(position_);
    // A null parent marks position_ as no longer usable: NextSibling then returns null and a
    // second Detach throws.
    parent_ = nullptr;
    return self;
}

DomNode* DomNode::NextSibling() const {
    if (!parent_) return nullptr;
    auto next = std::next(position_);
    return next == parent_->children_.end() ? nullptr : next->get();
}

}  // namespace Velmora::Components::Testing
