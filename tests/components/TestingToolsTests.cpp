// The test renderer's own parts: selectors, the markup parser, message text escaping, and the
// in-memory document's limits and costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/PatchWriter.h"
#include "components/testing/DomNode.h"
#include "components/testing/ElementQuery.h"
#include "components/testing/HtmlFragmentParser.h"
#include "components/testing/TestRenderer.h"

namespace Velmora::Components::Testing {
namespace {

// Parses the markup and puts its top-level nodes under a div that belongs to no page. Queries then
// search below that div, and InnerHtml gives the nodes back without it. The caller owns the tree.
std::unique_ptr<DomNode> Page(std::string_view html) {
    auto root = std::make_unique<DomNode>(DomNode::Kind::Element, "div");
    for (auto& node : HtmlFragmentParser::Parse(html)) root->Append(std::move(node));
    return root;
}

TEST(ElementQuery, SelectsBySupportedSelectors) {
    auto root = Page(R"(<ul id="list" class="menu main"><li class="item">a</li>)"
                     R"(<li class="item active" data-n="2"><b>b</b></li></ul><p><b>c</b></p>)");
    struct Case {
        const char* Selector;
        std::string Texts;
    };
    // Texts joins the text of each match in document order. The selector list with "p b" first
    // still gives "b|c|", because the active li stands before the p in the tree. "ul > b" finds
    // nothing, since the parent of that b is an li.
    const Case cases[] = {
        {"li", "a|b|"},       {".item.active", "b|"},     {"#list", "ab|"},    {"[data-n]", "b|"},
        {"[data-n=2]", "b|"}, {"[data-n='3']", ""},       {"ul.menu b", "b|"}, {"ul > b", ""},
        {"li > b", "b|"},     {"p b, li.active", "b|c|"}, {"*.main", "ab|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Selector);
        std::string texts;
        for (DomNode* node : root->QuerySelectorAll(c.Selector)) texts += node->TextContent() + "|";
        EXPECT_EQ(texts, c.Texts);
    }
}

TEST(ElementQuery, RejectsWhatItDoesNotSupport) {
    // In order: nothing at all, a pseudo-class, an unclosed bracket, a combinator with no right
    // side and a comma with no selector after it.
    for (const char* selector : {"", "li:first-child", "[a", "a >", "a,"}) {
        SCOPED_TRACE(selector);
        EXPECT_THROW(ElementQuery{selector}, std::invalid_argument);
    }
}

TEST(HtmlFragmentParser, ParsesFixedMarkupAsTheBrowserSerialisesIt) {
    struct Case {
        const char* Markup;
        const char* Serialised;
    };
    // The expected text differs from the input where parsing normalises it: quotes are added,
    // character references are resolved, comments vanish, and closing the p also closes the b
    // still open inside it. Style content stays raw, so its > is not escaped.
    const Case cases[] = {
        {R"(<span class="x">a &amp; b&nbsp;&#65;&#x42;</span>)",
         "<span class=\"x\">a &amp; b&nbsp;AB</span>"},
        {R"(<br/><img src='a.png' alt=pic>text)", R"(<br><img src="a.png" alt="pic">text)"},
        {R"(<svg viewBox="0 0 1 1"><path d="M0"/></svg>)",
         R"(<svg viewBox="0 0 1 1"><path d="M0"></path></svg>)"},
        {R"(<p>open <b>bold</p>after)", R"(<p>open <b>bold</b></p>after)"},
        {R"(<!-- note --><i title="&quot;q&quot;">i</i>)", R"(<i title="&quot;q&quot;">i</i>)"},
        {R"(<style>a > b { }</style>)", R"(<style>a > b { }</style>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Markup);
        EXPECT_EQ(Page(c.Markup)->InnerHtml(), c.Serialised);
    }
}

TEST(PatchText, StringsAreValidJsonAndScriptLiterals) {
    struct Case {
        std::string Input;
        std::string Expected;
    };
    // The length 8 keeps the embedded NUL, where a plain literal would stop after three
    // characters. In the last case each invalid byte gives one replacement character, so the
    // three-byte surrogate gives three. The line and paragraph separators are escaped because
    // older JavaScript ends a line at them inside a string literal.
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"quote \" backslash \\", R"("quote \" backslash \\")"},
        {std::string("nul\0tab\t", 8), R"("nul\u0000tab\t")"},
        {"line\xE2\x80\xA8para\xE2\x80\xA9", R"("line\u2028para\u2029")"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
        {"bad \xC3 \xFF \xED\xA0\x80",
         "\"bad \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        std::string out;
        AppendJsonString(out, c.Input);
        EXPECT_EQ(out, c.Expected);
    }
}

// Depth nested <div>s around a <span id="innermost"> holding Label.
class NestedBoxes : public ComponentBase {
public:
    int Depth = 0;
    std::string Label;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override { Open(b, Depth); }

private:
    // Calls itself once per box and writes the span when nothing remains, so Depth must not be
    // negative.
    void Open(RenderTreeBuilder& b, int remaining) {
        if (remaining == 0) {
            b.Element("span", {{"id", "innermost"}}, Label);
            return;
        }
        b.Element("div", [&] { Open(b, remaining - 1); });
    }
};

TEST(TestDom, AppliesNewElementsNestedAsDeepAsTheJsonCodecReads) {
    // 30 nested new elements (and the innermost one's text) make a batch 64 levels deep.
    for (int depth : {14, 15, 29}) {
        SCOPED_TRACE(depth);
        TestRenderer page;
        auto boxes = page.Render<NestedBoxes>([&](NestedBoxes& b) {
            b.Depth = depth;
            b.Label = "first";
        });
        EXPECT_TRUE(page.Errors().empty());
        EXPECT_EQ(page.FindAll("div").size(), static_cast<std::size_t>(depth));
        EXPECT_EQ(page.Find("#innermost").TextContent(), "first");

        // Sets only the label. The instance keeps its Depth, so the update has to reach a text at
        // the bottom of the existing boxes.
        page.SetParameters(boxes, [](NestedBoxes& b) { b.Label = "second"; });
        EXPECT_TRUE(page.Errors().empty());
        EXPECT_EQ(page.Find("#innermost").TextContent(), "second");
    }
}

class KeyedList : public ComponentBase {
public:
    std::vector<int> Order;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("ul", [&] {
            // The key ties each li to its id, so a new order can be applied by moving nodes
            // instead of rewriting their texts.
            for (int id : Order) b.Key(id).Element("li", {}, std::to_string(id));
        });
    }
};

TEST(TestDom, KeyedMovesCostInProportionToTheNodesMoved) {
    constexpr int Rows = 4000;
    TestRenderer page;
    std::vector<int> order(Rows);
    for (int i = 0; i < Rows; ++i) order[i] = i;
    auto list = page.Render<KeyedList>([&](KeyedList& l) { l.Order = order; });
    // Kept to compare addresses later: if row 0 is this same node at the end of the reversed list,
    // it was moved and not created again.
    DomNode* first = page.FindAll("li").front();

    std::reverse(order.begin(), order.end());
    // The counter also includes the first render, so only its growth from here on is measured.
    std::size_t stepsBefore = page.Document().SiblingSteps();
    page.SetParameters(list, [&](KeyedList& l) { l.Order = order; });

    EXPECT_TRUE(page.Errors().empty());
    auto rows = page.FindAll("li");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(Rows));
    EXPECT_EQ(rows.front()->TextContent(), std::to_string(Rows - 1));
    EXPECT_EQ(rows.back(), first);
    // Every row but one moves; finding a moved run and its place must not walk the list.
    EXPECT_LE(page.Document().SiblingSteps() - stepsBefore, 4u * Rows);
}

}  // namespace
}  // namespace Velmora::Components::Testing
