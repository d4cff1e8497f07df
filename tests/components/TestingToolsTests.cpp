// The test renderer's own parts: selectors, the markup parser, and message text escaping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/PatchWriter.h"
#include "components/testing/DomNode.h"
#include "components/testing/ElementQuery.h"
#include "components/testing/HtmlFragmentParser.h"

namespace Velmora::Components::Testing {
namespace {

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

}  // namespace
}  // namespace Velmora::Components::Testing
