/*
 * Checks that generated identifiers have the version 4 layout, differ from each other and survive
 * a round trip through text. Parsing accepts the 36-character dashed form in either letter case,
 * and printing gives lower case.
 */
#include "runtime/text/Guid.h"

#include <gtest/gtest.h>

#include <set>

namespace Velmora::Runtime {
namespace {

TEST(GuidTest, NewGuidIsVersionFourInCanonicalLowerCase) {
    const std::string text = Guid::NewGuid().ToString();
    ASSERT_EQ(text.size(), 36u);
    // The groups are 8-4-4-4-12 digits long, so index 14 opens the third group and holds the
    // version. Index 19 opens the fourth, whose top two bits are 10, which leaves 8, 9, a or b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash) {
            EXPECT_EQ(text[i], '-') << text;
        } else {
            EXPECT_NE(std::string("0123456789abcdef").find(text[i]), std::string::npos) << text;
        }
    }
}

TEST(GuidTest, NewGuidsDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(Guid::NewGuid().ToString());
    // A set drops duplicates, so a single repeat would make the size less than 1000.
    EXPECT_EQ(seen.size(), 1000u);
}

// The row starting "0f8fad5bd-9cb" has the right length and number of dashes but its first dash at
// index 9 instead of 8, so checking length and characters alone would not reject it.
TEST(GuidTest, ParsesOnlyTheCanonicalForm) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"0f8fad5bd9cb469fa16570867728950e", false},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950e0", false},
        {"0f8fad5bd-9cb-469f-a165-70867728950e", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto parsed = Guid::TryParse(c.text);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
        }
    }
}

TEST(GuidTest, TextRoundTrips) {
    const Guid guid = Guid::NewGuid();
    EXPECT_EQ(Guid::TryParse(guid.ToString()), guid);
}

}  // namespace
}  // namespace Velmora::Runtime
