/*
 * Replays render batches on an in-memory tree of nodes. ApplyBatch parses the message and a Reader
 * hands out the flat operation list item by item, each operation taking its own operands. The tree
 * owns the nodes, while nodes_ maps ids to raw pointers into it, so creating a node registers it
 * and removing one unregisters it before it is destroyed. Id 0 is the root, but as a `before`
 * operand it means that there is no reference node. Operations take effect one by one, and those
 * already applied stay when a later one throws.
 */
#include "components/testing/DomDocument.h"

#include <boost/json.hpp>
#include <stdexcept>

#include "components/EventFlags.h"
#include "components/PatchWriter.h"
#include "components/testing/HtmlFragmentParser.h"
#include "runtime/json/JsonSerializer.h"

namespace Velmora::Components::Testing {

namespace json = boost::json;

namespace {

// Being noreturn lets callers such as Range end on this call without returning a value.
[[noreturn]] void Malformed(std::string_view what) {
    throw std::runtime_error("malformed render batch: " + std::string(what));
}

}  // namespace

// Reads the flat operation list of a batch.
class DomDocument::Reader {
public:
    // Only a reference is kept, so the parsed batch must outlive the reader and the string views
    // it returns.
    explicit Reader(const json::array& operations) : operations_(operations) {}

    bool AtEnd() const { return position_ >= operations_.size(); }
    // The other reads all go through here, so a truncated operation throws instead of running past
    // the array.
    const json::value& Next() {
        if (AtEnd()) Malformed("the operation list ended early");
        return operations_[position_++];
    }
    std::uint64_t Number() {
        const json::value& value = Next();
        boost::system::error_code error;
        // The error_code form also reports negative and fractional numbers, since neither converts
        // exactly to an unsigned integer.
        auto number = value.to_number<std::uint64_t>(error);
        if (error) Malformed("a node id or number was expected");
        return number;
    }
    std::string_view String() {
        const json::value& value = Next();
        if (!value.is_string()) Malformed("a string was expected");
        return value.get_string();
    }
    const json::array& Array() {
        const json::value& value = Next();
        if (!value.is_array()) Malformed("a list was expected");
        return value.get_array();
    }

private:
    const json::array& operations_;
    std::size_t position_ = 0;
};

DomDocument::DomDocument() : root_(std::make_unique<DomNode>(DomNode::Kind::Element, "div")) {
    root_->SetAttribute("id", "app");
    // Entered under id 0 so that a batch can name the root as a parent like any other node.
    nodes_[0] = {root_.get()};
}

DomNode* DomDocument::Find(std::uint64_t id) const {
    auto it = nodes_.find(id);
    // An entry is created together with its first node and erased as a whole, so the vector is not
    // empty here.
    return it == nodes_.end() ? nullptr : it->second.front();
}

DomNode& DomDocument::Require(std::uint64_t id) const {
    DomNode* node = Find(id);
    if (!node) Malformed("node " + std::to_string(id) + " does not exist");
    return *node;
}

std::uint64_t DomDocument::ApplyBatch(std::string_view message) {
    json::value parsed = Runtime::JsonSerializer::Parse(message);
    const json::object& batch = parsed.as_object();
    std::uint64_t id = batch.at("id").to_number<std::uint64_t>();
    Reader reader(batch.at("p").as_array());
    while (!reader.AtEnd()) {
        auto op = static_cast<PatchOp>(reader.Number());
        switch (op) {
            case PatchOp::Insert: {
                // Operands are read into locals because C++ does not fix the order in which
                // arguments are evaluated; at most one read can stay inside the call.
                std::uint64_t parent = reader.Number();
                std::uint64_t before = reader.Number();
                Insert(parent, before, reader.Array());
                break;
            }
            case PatchOp::Remove: {
                std::uint64_t first = reader.Number();
                Remove(first, reader.Number());
                break;
            }
            case PatchOp::Move: {
                std::uint64_t first = reader.Number();
                std::uint64_t last = reader.Number();
                std::uint64_t parent = reader.Number();
                Move(first, last, parent, reader.Number());
                break;
            }
            case PatchOp::SetAttribute: {
                DomNode& node = Require(reader.Number());
                std::string_view name = reader.String();
                node.SetAttribute(name, reader.String());
                break;
            }
            case PatchOp::RemoveAttribute: {
                DomNode& node = Require(reader.Number());
                node.RemoveAttribute(reader.String());
                break;
            }
            case PatchOp::AppendAttribute: {
                DomNode& node = Require(reader.Number());
                std::string name(reader.String());
                // A missing attribute counts as empty: appending "b" to "a" gives "ab", and to no
                // attribute gives "b".
                std::string value = node.GetAttribute(name).value_or("");
                value += reader.String();
                node.SetAttribute(name, value);
                break;
            }
            case PatchOp::SetText: {
                DomNode& node = Require(reader.Number());
                node.SetData(std::string(reader.String()));
                break;
            }
            case PatchOp::AppendText: {
                DomNode& node = Require(reader.Number());
                node.SetData(node.Data() + std::string(reader.String()));
                break;
            }
            case PatchOp::SetProperty: {
                DomNode& node = Require(reader.Number());
                std::string name(reader.String());
                const json::value& value = reader.Next();
                if (value.is_bool()) {
                    node.SetProperty(name, value.get_bool());
                } else if (value.is_string()) {
                    node.SetProperty(name, std::string(value.get_string()));
                } else {
                    Malformed("a property value must be a string or a bool");
                }
                break;
            }
            case PatchOp::AttachHandler: {
                DomNode& node = Require(reader.Number());
                std::string eventType(reader.String());
                std::uint64_t handler = reader.Number();
                auto flags = static_cast<std::uint8_t>(reader.Number());
                node.SetHandler(eventType, {handler, flags});
                break;
            }
            case PatchOp::DetachHandler: {
                DomNode& node = Require(reader.Number());
                node.RemoveHandler(reader.String());
                break;
            }
            case PatchOp::SetTitle:
                title_ = reader.String();
                break;
            default:
                Malformed("unknown operation " + std::to_string(static_cast<int>(op)));
        }
    }
    return id;
}

// Links both ways: the map finds the node by id, and Unregister finds the entry by the node's id.
// The pointer stays valid when the owning unique_ptr is moved into the tree later.
void DomDocument::Register(std::uint64_t id, DomNode& node) {
    node.SetId(id);
    nodes_[id].push_back(&node);
}

// Covers the whole subtree, since descendants die with their node and would leave dangling
// pointers in the map. The top-level nodes of a markup block share an id: the first one erases the
// entry and the others find nothing left to erase.
void DomDocument::Unregister(DomNode& node) {
    if (node.Id() != 0) nodes_.erase(node.Id());
    for (const auto& child : node.Children()) Unregister(*child);
}

// Builds a node from a descriptor laid out as [kind, id, text, attributes, children, handlers,
// properties]. A markup block can yield several siblings: the first is returned and the others go
// to `extra` in order, for the caller to insert directly after it.
std::unique_ptr<DomNode> DomDocument::Create(const json::value& descriptor,
                                             std::vector<std::unique_ptr<DomNode>>& extra) {
    const json::array& fields = descriptor.as_array();
    if (fields.size() < 2) Malformed("a node descriptor is too short");
    auto kind = static_cast<PatchNodeKind>(fields[0].to_number<int>());
    std::uint64_t id = fields[1].to_number<std::uint64_t>();
    // Called only for the kinds that carry text, so an anchor descriptor may consist of just its
    // kind and id.
    auto text = [&]() -> std::string {
        if (fields.size() < 3 || !fields[2].is_string())
            Malformed("a node descriptor lacks its text");
        return std::string(fields[2].get_string());
    };
    switch (kind) {
        case PatchNodeKind::Text: {
            auto node = std::make_unique<DomNode>(DomNode::Kind::Text, text());
            Register(id, *node);
            return node;
        }
        case PatchNodeKind::Anchor: {
            auto node = std::make_unique<DomNode>(DomNode::Kind::Comment, "");
            Register(id, *node);
            return node;
        }
        case PatchNodeKind::Markup: {
            auto nodes = HtmlFragmentParser::Parse(text());
            // Even empty markup needs one node, or its id could not be found, removed or used as
            // an insertion point later.
            if (nodes.empty()) nodes.push_back(std::make_unique<DomNode>(DomNode::Kind::Text, ""));
            // All top-level nodes get the block's id in document order. Markup that parses to an
            // element followed by text stores both under one id, with the element at the front and
            // the text at the back, which is where Range starts and ends.
            for (auto& node : nodes) {
                node->SetId(id);
                nodes_[id].push_back(node.get());
            }
            auto first = std::move(nodes.front());
            for (std::size_t i = 1; i < nodes.size(); ++i) extra.push_back(std::move(nodes[i]));
            return first;
        }
        case PatchNodeKind::Element:
            break;
        default:
            Malformed("unknown node kind");
    }
    auto element = std::make_unique<DomNode>(DomNode::Kind::Element, text());
    Register(id, *element);
    // Sections are found by position. One that is absent or not a list is skipped, so an element
    // with children but no attributes can hold null at index 3.
    auto section = [&](std::size_t index) -> const json::array* {
        if (fields.size() <= index || !fields[index].is_array()) return nullptr;
        return &fields[index].get_array();
    };
    if (auto* attributes = section(3)) {
        for (std::size_t i = 0; i + 1 < attributes->size(); i += 2) {
            element->SetAttribute((*attributes)[i].as_string(), (*attributes)[i + 1].as_string());
        }
    }
    if (auto* children = section(4)) {
        for (const auto& child : *children) {
            // A fresh list for each child keeps the extra nodes of a markup block right behind its
            // first node.
            std::vector<std::unique_ptr<DomNode>> more;
            element->Append(Create(child, more));
            for (auto& node : more) element->Append(std::move(node));
        }
    }
    if (auto* handlers = section(5)) {
        // A flat list of triples: event type, handler id, flags. Six entries give handlers at i =
        // 0 and i = 3.
        for (std::size_t i = 0; i + 2 < handlers->size(); i += 3) {
            element->SetHandler((*handlers)[i].as_string(),
                                {(*handlers)[i + 1].to_number<std::uint64_t>(),
                                 static_cast<std::uint8_t>((*handlers)[i + 2].to_number<int>())});
        }
    }
    if (auto* properties = section(6)) {
        for (std::size_t i = 0; i + 1 < properties->size(); i += 2) {
            const json::value& value = (*properties)[i + 1];
            // The stored type matters to readers: DomNode::Checked looks for a bool and
            // DomNode::Value for a string.
            if (value.is_bool()) {
                element->SetProperty((*properties)[i].as_string(), value.get_bool());
            } else {
                element->SetProperty((*properties)[i].as_string(), std::string(value.as_string()));
            }
        }
    }
    return element;
}

void DomDocument::Insert(std::uint64_t parent, std::uint64_t before,
                         const json::array& descriptors) {
    DomNode* reference = before != 0 ? &Require(before) : nullptr;
    // With a reference node, its own parent is the container and `parent` is not looked at;
    // without one, the nodes are appended to `parent`.
    DomNode& container = reference ? *reference->Parent() : Require(parent);
    for (const auto& descriptor : descriptors) {
        std::vector<std::unique_ptr<DomNode>> more;
        // The reference stays fixed, so inserting A and then B before R gives A, B, R.
        container.InsertBefore(Create(descriptor, more), reference);
        for (auto& node : more) container.InsertBefore(std::move(node), reference);
    }
}

// Lists the siblings from the first node of `first` to the last node of `last`, both included.
std::vector<DomNode*> DomDocument::Range(std::uint64_t first, std::uint64_t last) const {
    DomNode& start = Require(first);
    auto lastIt = nodes_.find(last);
    if (lastIt == nodes_.end()) Malformed("node " + std::to_string(last) + " does not exist");
    // Require would return the front node, but a range ending in a markup block has to reach the
    // block's last node.
    DomNode* end = lastIt->second.back();
    DomNode* parent = start.Parent();
    // The root has no parent, so a range that names it is refused here too.
    if (!parent || end->Parent() != parent) Malformed("a node range does not share one parent");
    std::vector<DomNode*> range;
    for (DomNode* node = &start; node; node = node->NextSibling()) {
        ++siblingSteps_;
        range.push_back(node);
        if (node == end) return range;
    }
    // Running out of siblings means that `last` comes before `first`.
    Malformed("a node range ends before it starts");
}

void DomDocument::Remove(std::uint64_t first, std::uint64_t last) {
    // The range is a finished list of pointers, so detaching nodes does not disturb the walk over
    // siblings.
    for (DomNode* node : Range(first, last)) {
        // Must come before Detach: the returned owner is discarded there, which destroys the node
        // and its subtree.
        Unregister(*node);
        node->Detach();
    }
}

void DomDocument::Move(std::uint64_t first, std::uint64_t last, std::uint64_t parent,
                       std::uint64_t before) {
    // Collected before anything is detached, because detaching cuts the sibling links. The moved
    // nodes stay alive and keep their ids, so the map needs no update.
    std::vector<DomNode*> range = Range(first, last);
    DomNode* reference = before != 0 ? &Require(before) : nullptr;
    DomNode& container = reference ? *reference->Parent() : Require(parent);
    for (DomNode* node : range) {
        // Once detached, the reference would no longer be a child of the container and could not
        // mark the place to insert at.
        if (node == reference) Malformed("a node cannot move before itself");
        container.InsertBefore(node->Detach(), reference);
    }
}

}  // namespace Velmora::Components::Testing
