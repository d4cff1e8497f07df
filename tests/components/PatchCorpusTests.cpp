// Randomised property: for random sequences of render trees (elements, attributes, texts,
// markup, keyed and unkeyed children, nested components; values written as plain strings or from
// append-only texts that grow in place or are swapped), the page patched batch by batch
// equals the page rendered from scratch from the final tree. With VELMORA_PATCH_CORPUS set, the
// batches and expected markup are written there for the page script's applier to replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "components/AppendOnlyText.h"
#include "components/ComponentBase.h"
#include "components/testing/TestRenderer.h"

namespace Velmora::Components {
namespace {

using Testing::TestRenderer;

// A text or attribute value: a plain string, or an append-only text (shared by the copies of a
// model, so growing it in a later model is what the previous render's frame sees too).
struct TextValue {
    // Holds the text only while Streamed is empty. SetText clears both forms before it fills one,
    // so a value does not carry two texts at once.
    std::string Plain;
    std::optional<AppendOnlyText> Streamed;

    std::string_view View() const { return Streamed ? Streamed->View() : std::string_view(Plain); }
};

// One builder call kept as data, with its subtree. NodeKind decides which fields count: Tag and
// Attributes for elements, Value for texts and markup, Children for elements and components.
struct Node {
    enum class Kind { Element, Text, Markup, Component };
    Kind NodeKind = Kind::Element;
    int Site = 0;  // which of two call sites writes it
    std::string Tag;
    std::vector<std::pair<std::string, TextValue>> Attributes;
    // Within one list either every node has a key or none has. NewList decides it once, and Mutate
    // passes the same choice on when it inserts or replaces a node.
    std::optional<int> Key;
    TextValue Value;  // text, or markup (always plain)
    std::vector<Node> Children;
};

using Model = std::vector<Node>;

// Renders a borrowed list of nodes and nests itself for Component nodes, so one type serves at
// every depth and each nested instance has its own parameter to update.
class ModelView : public ComponentBase {
public:
    // Must be set before the first render, because BuildRenderTree dereferences it unchecked. The
    // view does not own the list, so the model has to outlive every render that may read it.
    const Model* Nodes = nullptr;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override { RenderNodes(b, *Nodes); }

private:
    static void RenderNodes(RenderTreeBuilder& b, const Model& nodes) {
        for (const auto& node : nodes) RenderNode(b, node);
    }

    static void ElementContent(RenderTreeBuilder& b, const Node& node) {
        for (const auto& [name, value] : node.Attributes) {
            // Passes the AppendOnlyText itself, not its View(), so the builder gets the
            // append-only form and not just a string of the same characters.
            b.Attribute(name, value.Streamed ? AttributeValue(*value.Streamed)
                                             : AttributeValue(value.Plain));
        }
        RenderNodes(b, node.Children);
    }

    // The default argument is evaluated where WriteText is called, so the two calls in RenderNode
    // yield two locations. Passing it on matters: without it both would report lines inside this
    // function. A value that changes form keeps its site, since both branches use the same
    // location.
    static void WriteText(RenderTreeBuilder& b, const TextValue& value,
                          std::source_location location = std::source_location::current()) {
        if (value.Streamed) {
            b.Text(*value.Streamed, location);
        } else {
            b.Text(value.Plain, location);
        }
    }

    // Each kind has two call sites, so the diff also meets frames it must match by site.
    static void RenderNode(RenderTreeBuilder& b, const Node& node) {
        if (node.Key) b.Key(*node.Key);
        auto content = [&] { ElementContent(b, node); };
        // The nested view gets the address of this node's own Children, not a copy, so the node
        // must stay in place while the page can still render that view.
        auto parameters = [&](ModelView& view) { view.Nodes = &node.Children; };
        switch (node.NodeKind) {
            case Node::Kind::Element:
                // The two calls are alike but stand on different source lines. Merging them would
                // leave Site without effect.
                if (node.Site == 0) {
                    b.Element(node.Tag, content);
                } else {
                    b.Element(node.Tag, content);
                }
                break;
            case Node::Kind::Text:
                if (node.Site == 0) {
                    WriteText(b, node.Value);
                } else {
                    WriteText(b, node.Value);
                }
                break;
            case Node::Kind::Markup:
                if (node.Site == 0) {
                    b.Markup(node.Value.Plain);
                } else {
                    b.Markup(node.Value.Plain);
                }
                break;
            case Node::Kind::Component:
                if (node.Site == 0) {
                    b.Component<ModelView>(parameters);
                } else {
                    b.Component<ModelView>(parameters);
                }
                break;
        }
    }
};

// Creates and edits models from a single random stream. The same seed and the same order of calls
// in one build give the same models again, so adding, removing or reordering a draw changes all
// that follows in a sequence.
class TreeGenerator {
public:
    explicit TreeGenerator(unsigned seed) : random_(seed) {}

    Model NewList(int depth) {
        Model nodes;
        // Gives 0 to 4 nodes down to depth 2 and 0 to 2 nodes below that. NewNode makes only texts
        // and markup from depth 4 on, which ends the recursion.
        int count = Below(depth > 2 ? 3 : 5);
        bool keyed = Chance(50);
        for (int i = 0; i < count; ++i) nodes.push_back(NewNode(depth, keyed));
        return nodes;
    }

    // Makes at most two edits to the list itself, then edits the content of about 60% of its
    // nodes, which recurses into their children.
    void Mutate(Model& nodes, int depth) {
        // Read before the edits, so a node inserted after an erase has emptied the list still
        // follows the list's style. A list that starts empty counts as unkeyed.
        bool keyed = !nodes.empty() && nodes.front().Key.has_value();
        int edits = Below(3);
        for (int i = 0; i < edits; ++i) {
            // A choice whose size condition fails falls through to the next branch: 0 on a list of
            // eight nodes erases one, and 4 on a list of one node flips its site. Choices 7 to 9
            // change nothing.
            int choice = Below(10);
            if (choice < 2 && nodes.size() < 8) {
                // The added 1 makes the end of the list a possible place, and keeps the bound
                // valid for an empty list.
                nodes.insert(nodes.begin() + Below(static_cast<int>(nodes.size()) + 1),
                             NewNode(depth, keyed));
            } else if (choice < 4 && !nodes.empty()) {
                nodes.erase(nodes.begin() + Below(static_cast<int>(nodes.size())));
            } else if (choice < 6 && nodes.size() > 1) {
                std::shuffle(nodes.begin(), nodes.end(), random_);
            } else if (choice < 7 && !nodes.empty()) {
                Node& node = nodes[Below(static_cast<int>(nodes.size()))];
                // Swaps 0 and 1, so the same content is now written from the other call site.
                node.Site = 1 - node.Site;
            }
        }
        for (auto& node : nodes) {
            if (Chance(60)) MutateNode(node, depth);
        }
    }

private:
    // Returns 0 to bound - 1. The bound must be at least 1, so callers check that a list is not
    // empty before drawing an index from its size.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    bool Chance(int percent) { return Below(100) < percent; }

    std::string Word() {
        // Mixes characters that need escaping in HTML with spaces and multi-byte sequences. Each
        // sequence is one whole entry, so joining pieces cannot split a character. A word takes 0
        // to 3 pieces and may be empty.
        static const char* const kPieces[] = {"a",        "bc",  "&", "<",        ">",
                                              "\"",       "'",   " ", "\xC3\xA9", "\xE4\xB8\xAD",
                                              "\xC2\xA0", "x y", "1"};
        std::string word;
        int length = Below(4);
        for (int i = 0; i < length; ++i) word += kPieces[Below(std::size(kPieces))];
        return word;
    }

    static void SetText(TextValue& value, std::string text, bool streamed) {
        value.Streamed.reset();
        value.Plain.clear();
        if (streamed) {
            // Creates a new append-only text even when the characters are unchanged, so the value
            // is no longer tied to the one that earlier models share.
            value.Streamed.emplace(text);
        } else {
            value.Plain = std::move(text);
        }
    }

    TextValue NewValue() {
        TextValue value;
        SetText(value, Word(), Chance(30));
        return value;
    }

    // Grows the value in place, or writes the same text (maybe grown) in the other form, or a new
    // text in either form.
    void MutateValue(TextValue& value) {
        // Half of the draws (0 to 2) grow the value, one in six (3) switches its form and one in
        // three (4 and 5) replaces it. Word() may be empty, so growth can also add nothing.
        int choice = Below(6);
        if (choice < 3) {
            if (value.Streamed) {
                value.Streamed->Append(Word());
            } else {
                value.Plain += Word();
            }
        } else if (choice < 4) {
            // Copies the characters first, because View() points into the value and SetText clears
            // the value before it stores the new text.
            std::string text(value.View());
            if (Chance(50)) text += Word();
            SetText(value, std::move(text), !value.Streamed);
        } else {
            SetText(value, Word(), Chance(50));
        }
    }

    Node NewNode(int depth, bool keyed) {
        static const char* const kTags[] = {"div", "span", "p", "ul", "li", "section"};
        static const char* const kMarkup[] = {"<b>bold</b>", "<i class=\"m\">a &amp; b</i>",
                                              "<span>1</span><span>2</span>",
                                              "plain &lt;markup&gt;", "<br>"};
        Node node;
        node.Site = Below(2);
        // Keys count up and are not reused, so a new node cannot be taken for one that was removed
        // earlier.
        if (keyed) node.Key = nextKey_++;
        // Out of ten: one text, one markup, two components and six elements. Below depth 3 only 0
        // and 1 can be drawn, so the node has no children.
        int kind = Below(depth > 3 ? 2 : 10);
        if (kind < 1) {
            node.NodeKind = Node::Kind::Text;
            node.Value = NewValue();
        } else if (kind < 2) {
            node.NodeKind = Node::Kind::Markup;
            node.Value.Plain = kMarkup[Below(std::size(kMarkup))];
        } else if (kind < 4) {
            node.NodeKind = Node::Kind::Component;
            node.Children = NewList(depth + 1);
        } else {
            node.NodeKind = Node::Kind::Element;
            node.Tag = kTags[Below(std::size(kTags))];
            for (const char* name : {"class", "title", "data-x"}) {
                if (Chance(40)) node.Attributes.emplace_back(name, NewValue());
            }
            node.Children = NewList(depth + 1);
        }
        return node;
    }

    void MutateNode(Node& node, int depth) {
        switch (node.NodeKind) {
            case Node::Kind::Text:
                MutateValue(node.Value);
                break;
            case Node::Kind::Markup:
                // Markup is not edited in place. The whole node is replaced by one of any kind
                // that the depth allows, and in a keyed list it gets a new key.
                if (Chance(30)) node = NewNode(depth, node.Key.has_value());
                break;
            case Node::Kind::Component:
                Mutate(node.Children, depth + 1);
                break;
            case Node::Kind::Element:
                // The tag always changes here: div becomes p and everything else becomes div,
                // while the key, site and children stay.
                if (Chance(10)) node.Tag = node.Tag == "div" ? "p" : "div";
                for (auto& attribute : node.Attributes) {
                    if (Chance(40)) MutateValue(attribute.second);
                }
                if (Chance(20) && !node.Attributes.empty()) {
                    node.Attributes.erase(node.Attributes.begin() +
                                          Below(static_cast<int>(node.Attributes.size())));
                }
                // A new attribute goes last, as the DOM appends it; an existing one keeps its
                // place.
                if (Chance(20)) {
                    // NewNode never writes an id, so one found here comes from an earlier
                    // mutation. Without the lookup an element could list the same attribute twice.
                    auto id = std::find_if(node.Attributes.begin(), node.Attributes.end(),
                                           [](const auto& a) { return a.first == "id"; });
                    if (id == node.Attributes.end()) {
                        node.Attributes.emplace_back("id", NewValue());
                    } else {
                        MutateValue(id->second);
                    }
                }
                Mutate(node.Children, depth + 1);
                break;
        }
    }

    std::mt19937 random_;
    int nextKey_ = 1;
};

// The page's markup with each element's attributes in name order: the DOM keeps an attribute
// where it was first added, so two pages with the same attributes may list them differently.
void WriteCanonical(const Testing::DomNode& node, std::string& out) {
    using Testing::DomNode;
    if (node.GetKind() != DomNode::Kind::Element) {
        out += node.OuterHtml(true);
        return;
    }
    // The copy has no children, so its markup is just the start tag and, unless the element is
    // void, the end tag. The real children are written between the two, each through this function
    // so that theirs are sorted too.
    DomNode copy(DomNode::Kind::Element, node.TagName());
    auto attributes = node.Attributes();
    std::sort(attributes.begin(), attributes.end());
    for (const auto& [name, value] : attributes) copy.SetAttribute(name, value);
    std::string shell = copy.OuterHtml(true);  // "<tag ...></tag>" or "<tag ...>" for void tags
    std::string end = "</" + node.TagName() + ">";
    // The length test keeps the subtraction from wrapping below zero: for br the shell has 4
    // characters and the end tag would have 5.
    bool hasEnd = shell.size() >= end.size() &&
                  shell.compare(shell.size() - end.size(), end.size(), end) == 0;
    out += hasEnd ? shell.substr(0, shell.size() - end.size()) : shell;
    for (const auto& child : node.Children()) WriteCanonical(*child, out);
    if (hasEnd) out += end;
}

std::string CanonicalHtml(const Testing::DomNode& root) {
    std::string out;
    for (const auto& child : root.Children()) WriteCanonical(*child, out);
    return out;
}

// Uses a new renderer with no earlier frame to compare with, so the result owes nothing to patches
// applied before.
std::string RenderFromScratch(const Model& model) {
    TestRenderer page;
    page.Render<ModelView>([&](ModelView& view) { view.Nodes = &model; });
    return CanonicalHtml(page.Document().Root());
}

TEST(PatchProperty, PatchedPageEqualsPageRenderedFromScratch) {
    constexpr int kSequences = 60;
    constexpr int kSteps = 8;
    boost::json::array corpus;
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        TreeGenerator generator(1000 + sequence);
        // The page's views keep raw pointers into these models. Holding each model by pointer
        // keeps its address fixed when the vector grows, and declaring the vector before the page
        // destroys it after the page.
        std::vector<std::unique_ptr<Model>> models;
        models.push_back(std::make_unique<Model>(generator.NewList(0)));

        TestRenderer page;
        // Switched on before the first render, so that step 0 also records the batch that builds
        // the page.
        page.Page().SetRecordBatches(true);
        auto view = page.Render<ModelView>([&](ModelView& v) { v.Nodes = models.back().get(); });
        boost::json::array steps;
        std::size_t batchesSeen = 0;
        for (int step = 0; step <= kSteps; ++step) {
            if (step > 0) {
                models.push_back(std::make_unique<Model>(*models.back()));
                generator.Mutate(*models.back(), 0);
                page.SetParameters(view, [&](ModelView& v) { v.Nodes = models.back().get(); });
            }
            // Computed before the next mutation, because growing a streamed text later changes
            // this model's copy as well.
            std::string expected = RenderFromScratch(*models.back());
            ASSERT_EQ(CanonicalHtml(page.Document().Root()), expected) << "step " << step;
            ASSERT_TRUE(page.Errors().empty());

            boost::json::array batches;
            const auto& sent = page.Page().Batches();
            // The counter runs on across steps, so each step stores just the batches sent since
            // the one before.
            for (; batchesSeen < sent.size(); ++batchesSeen)
                batches.emplace_back(sent[batchesSeen]);
            steps.push_back(
                boost::json::object{{"batches", std::move(batches)}, {"html", expected}});
        }
        corpus.push_back(
            boost::json::object{{"seed", 1000 + sequence}, {"steps", std::move(steps)}});
    }

    // Reached only when every sequence has passed, since a failed ASSERT leaves the test first.
    if (const char* path = std::getenv("VELMORA_PATCH_CORPUS")) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << boost::json::serialize(corpus);
        ASSERT_TRUE(out.good()) << "could not write " << path;
    }
}

}  // namespace
}  // namespace Velmora::Components
