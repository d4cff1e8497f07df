/*
 * Pins how citation tags in an answer are brought to one tag name, parsed into source entries, and
 * turned into numbered copy text with a source list. CitationHelper's rewrites run on plain
 * strings; CitationList::Parse turns tags into entries, and PrepareContent takes the text, those
 * entries and a localizer. Inputs come from literals, from the Cite builder and from a JSON table
 * on disk, and results are compared whole, so spacing and line breaks count too.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/answers/CitationHelper.h"
#include "ui/answers/CitationList.h"
#include "ui/answers/TestTexts.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using Helpers::CitationHelper;

// Puts the same name on both ends of the quote. Nothing is escaped, so attributes and quote must
// be passed just as they should stand in the markup, with an ampersand already written as an
// entity.
std::string Cite(std::string_view name, std::string_view attributes, std::string_view quote) {
    return "<" + std::string(name) + " " + std::string(attributes) + ">" + std::string(quote) +
           "</" + std::string(name) + ">";
}

TEST(CitationHelperTest, RewritesAcceptedNamesOnlyWhereTheyOpened) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> expected;
    };
    // Absent and empty text come back unchanged and stay distinct. In the mixed case the ref pair
    // is rewritten because ref opened there, and the closing cite stays because no cite did.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", ""},
        {"plain", "plain"},
        {R"(<CITE title="A">q</Cite>)", R"(<citation title="A">q</citation>)"},
        {R"(<Source page="2">q</SOURCE  >)", R"(<citation page="2">q</citation>)"},
        // A closing tag without any opening tag stays as it is.
        {"a </cite> b", "a </cite> b"},
        // Only names that opened here are rewritten, plus the canonical one.
        {R"(<ref a="1">x</ref></cite></Citation>)",
         R"(<citation a="1">x</citation></cite></citation>)"},
        // A longer name is not an accepted one.
        {"<references>x</references>", "<references>x</references>"},
    };
    for (const auto& c : cases) EXPECT_EQ(CitationHelper::FixCitationTags(c.text), c.expected);
}

TEST(CitationHelperTest, NormalizesQuoteThenTag) {
    // The quote is copied into the tag as its content: typographic quotation marks become straight
    // ones, the padding inside them goes, and the self-closing tag becomes a pair around "dose 5
    // mg". Without a tag to fill, the quoted text is left alone.
    EXPECT_EQ(CitationHelper::NormalizeQuoteThenTagCitations(
                  std::string(R"(see “ dose 5 mg ” <citation title="G" page="3" />.)")),
              R"(see "dose 5 mg" <citation title="G" page="3">dose 5 mg</citation>.)");
    EXPECT_EQ(CitationHelper::NormalizeQuoteThenTagCitations(std::string("\"x\" no tags")),
              "\"x\" no tags");
    EXPECT_EQ(CitationHelper::NormalizeQuoteThenTagCitations(std::nullopt), std::nullopt);
}

struct ParseCase {
    const char* name;
    std::string text;
    CitationList::Entries expected;
};

TEST(CitationListTest, ParsesDistinctSourcesInOrderOfFirstAppearance) {
    const std::string a = Cite(
        "citation", R"(title="Guide &amp; Notes" resource="12" page="4" version="7")", "first");
    // The page tells sources apart, the version does not: the repeated source has its attributes
    // in another order and version 9, yet gives one entry with version 7. Numbers may carry a sign
    // and outer blanks, so " +12 " gives 12. "iv" and 2147483648, one above the largest 32-bit
    // signed value, give no number but do not drop the entry.
    const ParseCase cases[] = {
        {"no tags", "plain text", std::nullopt},
        {"unclosed tag", R"(<citation title="A" page="1">never closed)", std::nullopt},
        {"repeated source keeps first quote and version",
         a + " and " +
             Cite("cite", R"(page="4" resource="12" title="Guide &amp; Notes" version="9")",
                  "second"),
         std::vector<CitationEntry>{{"Guide & Notes", 4, "first", 12, 7}}},
        {"different page is another source",
         Cite("citation", R"(title="T" resource="1" page="1")", "x") +
             Cite("citation", R"(title="T" resource="1" page="2")", "y"),
         std::vector<CitationEntry>{{"T", 1, "x", 1, std::nullopt},
                                    {"T", 2, "y", 1, std::nullopt}}},
        {"non-numeric page and empty resource",
         Cite("REF", R"(title="T" resource="" page="iv")", "q"),
         std::vector<CitationEntry>{{"T", std::nullopt, "q", std::nullopt, std::nullopt}}},
        {"signs, white space and range",
         Cite("citation", R"(title="T" resource=" +12 " page="-3" version="2147483648")", "q"),
         std::vector<CitationEntry>{{"T", -3, "q", 12, std::nullopt}}},
        {"surrogate pairs and multi-line quote",
         Cite("citation", R"(title="😀 Atlas" resource="5" page="9")", "line 1\n𝔸 line 2"),
         std::vector<CitationEntry>{{"😀 Atlas", 9, "line 1\n𝔸 line 2", 5, std::nullopt}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CitationList::Parse(c.text), c.expected) << c.name;
}

TEST(CitationListTest, PreparesCopyTextWithNumbersAndSources) {
    auto loc = Answers::Testing::MakeLocalizer();
    const std::string text =
        "Dose " + Cite("citation", R"(title="Guide" resource="1" page="4")", "5 mg") + ", again " +
        Cite("Cite", R"(title="Guide" resource="1" page="4")", "five") + "; other " +
        Cite("source", R"(title="Atlas 😀" resource="2")", "") + ".";
    const auto entries = CitationList::Parse(text);
    ASSERT_TRUE(entries);
    // Both Guide tags share number 1, and the source list quotes "5 mg", the first of them. Atlas
    // has an empty quote, which leaves two blanks before [2], and no page, so its line ends after
    // the title.
    EXPECT_EQ(CitationList::PrepareContent(text, entries, *loc),
              "Dose 5 mg [1], again five [1]; other  [2].\n\nSources\n"
              "[1] Guide (p. 4) — \"5 mg\"\n"
              "[2] Atlas 😀\n");
    // Without a closing tag there is nothing to number: the name is still rewritten, but neither a
    // number nor a source list is added.
    EXPECT_EQ(CitationList::PrepareContent("<CITE x>no close", std::nullopt, *loc),
              "<citation x>no close");
}

// The table the page script's Word export is checked against too: both number alike.
TEST(CitationListTest, NumbersCitationsAsTheSharedTableSays) {
    auto loc = Answers::Testing::MakeLocalizer();
    // The table is looked up under the directory in VELMORA_SOURCE_DIR, which has to be set before
    // the test runs.
    const auto path = std::filesystem::path(std::getenv("VELMORA_SOURCE_DIR")) /
                      "tests/ui/answers/citation-numbering.json";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::stringstream text;
    text << file.rdbuf();
    const auto cases = boost::json::parse(text.str()).at("cases").as_array();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(cases.empty());
    for (const auto& entry : cases) {
        const auto& c = entry.as_object();
        const std::string answer(c.at("text").as_string());
        // No entries are handed in, so the numbers have to come from the answer text alone.
        EXPECT_EQ(CitationList::PrepareContent(answer, std::nullopt, *loc),
                  std::string(c.at("numbered").as_string()))
            << c.at("name").as_string();
    }
}

TEST(CitationListTest, NumberPrefixIsEmptyWithoutANumber) {
    // The prefix brings its own trailing blank, so an absent number leaves no gap before the text
    // that follows.
    EXPECT_EQ(CitationList::NumberPrefix(std::nullopt), "");
    EXPECT_EQ(CitationList::NumberPrefix(3), "[3] ");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
