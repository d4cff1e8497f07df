#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/testing/DomNode.h"

namespace boost::json {
class array;
class value;
}  // namespace boost::json

namespace Velmora::Components::Testing {

// The test renderer's page: a root element the components render into, the node-id map and the
// document title, changed by applying render batches exactly as the page script does.
class DomDocument {
public:
    DomDocument();

    DomNode& Root() { return *root_; }
    const DomNode& Root() const { return *root_; }
    const std::string& Title() const { return title_; }

    // Applies a batch message ({"k":"batch","id":N,"p":[...]}) and returns its id. Throws
    // std::runtime_error when the batch is malformed or names a node that does not exist, and
    // Runtime::JsonException when it nests deeper than the JSON codec reads
    // (Runtime::JsonSerializer::MaxDepth: 30 new elements nested in one insert, with the
    // innermost one's content).
    std::uint64_t ApplyBatch(std::string_view message);

    // The node with a renderer id (the first node of a markup block), or nullptr.
    DomNode* Find(std::uint64_t id) const;

    // How many sibling links applying batches has followed: what tests measure the cost of
    // moves and removals by.
    std::size_t SiblingSteps() const { return siblingSteps_; }

private:
    class Reader;

    void Insert(std::uint64_t parent, std::uint64_t before, const boost::json::array& nodes);
    std::unique_ptr<DomNode> Create(const boost::json::value& descriptor,
                                    std::vector<std::unique_ptr<DomNode>>& extra);
    void Remove(std::uint64_t first, std::uint64_t last);
    void Move(std::uint64_t first, std::uint64_t last, std::uint64_t parent, std::uint64_t before);
    std::vector<DomNode*> Range(std::uint64_t first, std::uint64_t last) const;
    DomNode& Require(std::uint64_t id) const;
    void Register(std::uint64_t id, DomNode& node);
    void Unregister(DomNode& node);

    std::unique_ptr<DomNode> root_;
    std::string title_;
    std::unordered_map<std::uint64_t, std::vector<DomNode*>> nodes_;
    mutable std::size_t siblingSteps_ = 0;
};

}  // namespace Velmora::Components::Testing
