#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "components/ElementReference.h"

namespace Velmora::Components::Testing {

class DomDocument;

// A node of the test renderer's in-memory page: an element, a text or a comment (the renderer's
// component anchors are empty comments).
class DomNode {
public:
    enum class Kind { Element, Text, Comment };
    // A list, and each node knows its place in it, so that inserting, moving and removing a
    // node costs the same however many siblings it has.
    using ChildList = std::list<std::unique_ptr<DomNode>>;
    struct Handler {
        std::uint64_t Id = 0;  // 0: flags only
        std::uint8_t Flags = 0;
    };
    using PropertyValue = std::variant<std::string, bool>;

    DomNode(Kind kind, std::string nameOrData);

    Kind GetKind() const { return kind_; }
    bool IsElement() const { return kind_ == Kind::Element; }
    const std::string& TagName() const { return name_; }  // elements
    const std::string& Data() const { return name_; }     // texts and comments
    DomNode* Parent() const { return parent_; }
    const ChildList& Children() const { return children_; }
    DomNode* NextSibling() const;

    // The renderer's id of the node (0 for nodes inside a markup block).
    std::uint64_t Id() const { return id_; }
    ElementReference Reference() const { return ElementReference{id_}; }

    std::optional<std::string> GetAttribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const { return GetAttribute(name).has_value(); }
    const std::vector<std::pair<std::string, std::string>>& Attributes() const {
        return attributes_;
    }
    bool HasClass(std::string_view name) const;
    // The live value of a form field: the property when set, else the attribute.
    std::string Value() const;
    bool Checked() const;
    const Handler* FindHandler(std::string_view eventType) const;

    std::string TextContent() const;
    // Markup as the HTML serialiser writes it; component anchors only when asked for.
    std::string InnerHtml(bool withComments = false) const;
    std::string OuterHtml(bool withComments = false) const;

    // Descendants matching a selector (tag, .class, #id, [attr], [attr=value], descendant and
    // child combinators, comma lists).
    DomNode* QuerySelector(std::string_view selector);
    std::vector<DomNode*> QuerySelectorAll(std::string_view selector);

    // Changes (made by the page patches, and by tests standing in for the user).
    void SetAttribute(std::string_view name, std::string_view value);
    void RemoveAttribute(std::string_view name);
    void SetProperty(std::string_view name, PropertyValue value);
    void SetData(std::string data) { name_ = std::move(data); }
    void SetHandler(std::string_view eventType, Handler handler);
    void RemoveHandler(std::string_view eventType);
    void SetId(std::uint64_t id) { id_ = id; }
    DomNode& Append(std::unique_ptr<DomNode> child);
    DomNode& InsertBefore(std::unique_ptr<DomNode> child, const DomNode* before);
    std::unique_ptr<DomNode> Detach();  // removes the node from its parent

private:
    void Serialize(std::string& out, bool withComments) const;
    void CollectText(std::string& out) const;

    Kind kind_;
    std::string name_;
    DomNode* parent_ = nullptr;
    std::uint64_t id_ = 0;
    ChildList children_;
    ChildList::iterator position_;  // among the parent's children, while there is a parent
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::map<std::string, PropertyValue, std::less<>> properties_;
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace Velmora::Components::Testing
