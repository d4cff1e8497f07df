/*
 * Checks how a search phrase is capped at 200 UTF-16 units. A table of generated texts with at
 * most one space covers the choice between a cut at a space and a hard cut, and two plain tests
 * cover short, empty and null input and what counts as a unit or a space.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/library/services/CitationSearchPhrase.h"

namespace {

using Velmora::UI::Shared::Services::CitationSearchPhrase;

// A text of `length` letters with a single space at `spaceIndex` (none when negative).
std::string TextWithSpaceAt(std::size_t length, int spaceIndex) {
    std::string text(length, 'a');
    if (spaceIndex >= 0) text[static_cast<std::size_t>(spaceIndex)] = ' ';
    return text;
}

struct CapCase {
    const char* name;
    std::size_t length;
    int spaceIndex;
    // Length of the prefix that Cap must return; a space that decides the cut is not part of it.
    std::size_t expectedLength;
};

class CitationSearchPhraseCap : public testing::TestWithParam<CapCase> {};

TEST_P(CitationSearchPhraseCap, CutsAtTheLastSpaceFarEnoughIn) {
    const auto& c = GetParam();
    const std::string text = TextWithSpaceAt(c.length, c.spaceIndex);
    EXPECT_EQ(CitationSearchPhrase::Cap(text), text.substr(0, c.expectedLength));
}

// In 300 characters, a space at index 50 is too early and the cut stays at 200, while one at 51 is
// used and leaves 51. A space at index 200 lies just outside the first 200 units.
INSTANTIATE_TEST_SUITE_P(Cases, CitationSearchPhraseCap,
                         testing::Values(CapCase{"Exactly200Unchanged", 200, 10, 200},
                                         CapCase{"Of201IsCut", 201, -1, 200},
                                         CapCase{"SpaceAt120", 300, 120, 120},
                                         CapCase{"SpaceAt50KeepsHardCut", 300, 50, 200},
                                         CapCase{"SpaceAt51", 300, 51, 51},
                                         CapCase{"SpaceBeyondTheCutIgnored", 300, 200, 200},
                                         CapCase{"NoSpace", 300, -1, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CitationSearchPhrase, ShortTextKeepsTrailingSpacesAndEmptyOrNullStaysAsIs) {
    EXPECT_EQ(CitationSearchPhrase::Cap(std::string("quote  ")), "quote  ");
    EXPECT_EQ(CitationSearchPhrase::Cap(std::string()), "");
    EXPECT_EQ(CitationSearchPhrase::Cap(std::optional<std::string>()), std::nullopt);
}

TEST(CitationSearchPhrase, CountsUtf16UnitsAndOnlyU0020IsASpace) {
    // 150 three-byte characters are 150 units: no cut.
    std::string cjk;
    // 450 bytes in UTF-8, so a cap that counted bytes would cut this text.
    for (int i = 0; i < 150; ++i) cjk += "答";
    EXPECT_EQ(CitationSearchPhrase::Cap(cjk), cjk);
    // A tab and a no-break space are not spaces.
    const std::string tabbed =
        std::string(100, 'a') + "\t" + std::string(99, 'b') + "\xC2\xA0" + std::string(100, 'c');
    // The tab is at index 100, so taking it for a space would leave 100 characters instead of 200.
    EXPECT_EQ(CitationSearchPhrase::Cap(tabbed), tabbed.substr(0, 200));
}

}  // namespace
