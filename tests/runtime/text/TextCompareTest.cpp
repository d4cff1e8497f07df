/*
 * Checks comparison, search, replacement and case mapping that depend on no locale. Case is folded
 * one character to one character, so no mapping changes the number of characters, and texts of
 * different length in characters stay unequal. Order follows UTF-16 code units although the
 * strings are UTF-8, while positions are byte offsets.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/text/TextCompare.h"

using namespace Velmora::Runtime;

namespace {

constexpr auto IgnoreCase = StringComparison::OrdinalIgnoreCase;

struct EqualsCase {
    const char* Left;
    const char* Right;
    bool Equal;
};

TEST(TextCompareTest, IgnoreCaseUsesSimpleInvariantMappings) {
    const EqualsCase cases[] = {
        {"Login", "LOGIN", true},
        {"ärger", "ÄRGER", true},
        {"ωμέγα", "ΩΜΈΓΑ", true},
        {"привет", "ПРИВЕТ", true},
        {"straße", "STRASSE", false},  // no one-to-many mappings
        {"ı", "I", false},             // dotless i stays out of ASCII
        {"ſ", "S", false},             // long s too
        {"\u212A", "k", false},        // Kelvin sign
        {"答案", "答案", true},
        {"😀", "😀", true},
        {"abc", "abcd", false},
    };
    for (const EqualsCase& c : cases) {
        EXPECT_EQ(TextCompare::Equals(c.Left, c.Right, IgnoreCase), c.Equal)
            << c.Left << " vs " << c.Right;
    }
    // Without a third argument the comparison is case-sensitive.
    EXPECT_FALSE(TextCompare::Equals("Login", "login"));
}

TEST(TextCompareTest, OrdinalOrderIsUtf16CodeUnitOrder) {
    // U+FF5E sorts after a surrogate pair in UTF-16 but before it in UTF-8 byte order.
    EXPECT_LT(TextCompare::Compare("😀", "～"), 0);
    // The emoji starts with the unit D83D, below FF5E, whereas in UTF-8 its first byte F0 is above
    // EF.
    EXPECT_GT(TextCompare::Compare("～", "😀"), 0);
    EXPECT_LT(TextCompare::Compare("", "a"), 0);
    EXPECT_LT(TextCompare::Compare("B", "a"), 0);
    EXPECT_GT(TextCompare::Compare("b", "A", IgnoreCase), 0);
    EXPECT_EQ(TextCompare::Compare("ÄB", "äb", IgnoreCase), 0);
}

TEST(TextCompareTest, SearchesReturnByteOffsets) {
    // "Ü" takes two bytes, so a start of 1 lies inside the first word's first letter. That word is
    // passed over, and the next begins at byte 6.
    EXPECT_EQ(TextCompare::IndexOf("Über ÜBER", "über", IgnoreCase, 1), 6u);
    EXPECT_EQ(TextCompare::IndexOf("Über", "über"), TextCompare::NotFound);
    EXPECT_EQ(TextCompare::IndexOf("abc", ""), 0u);
    EXPECT_EQ(TextCompare::LastIndexOf("a/b/c", "/"), 3u);
    EXPECT_EQ(TextCompare::LastIndexOf("Ärger ärger x", "ÄRGER", IgnoreCase), 7u);
    EXPECT_TRUE(TextCompare::Contains("/ViewResource?id=1", "viewresource", IgnoreCase));
    EXPECT_TRUE(TextCompare::StartsWith("ÉCOLE normale", "école", IgnoreCase));
    EXPECT_FALSE(TextCompare::StartsWith("éc", "école", IgnoreCase));
    EXPECT_TRUE(TextCompare::EndsWith("Файл.PDF", ".pdf", IgnoreCase));
    EXPECT_FALSE(TextCompare::EndsWith("Файл.PDF", ".pdf"));
}

TEST(TextCompareTest, ReplaceReplacesEveryMatch) {
    // The "S" of TABLETS and both blanks remain, as only the matched part is removed.
    EXPECT_EQ(TextCompare::Replace("Tablet TABLETS tablet", "tablet", "", IgnoreCase), " S ");
    EXPECT_EQ(TextCompare::Replace("Ärger ÄRGER ärger", "ärger", "x", IgnoreCase), "x x x");
    // Matches do not overlap: the search resumes after the first "aa", where a single "a" is left.
    EXPECT_EQ(TextCompare::Replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(TextCompare::Replace("photo.JPG", ".JPG", ".jpeg"), "photo.jpeg");
    // Replace refuses an empty search text, whereas IndexOf finds one at 0.
    EXPECT_THROW(TextCompare::Replace("abc", "", "x"), std::invalid_argument);
}

TEST(TextCompareTest, InvariantCaseMappingKeepsAsciiClosed) {
    EXPECT_EQ(TextCompare::ToLowerInvariant("İSTANBUL Ωmega ABC"), "İstanbul ωmega abc");
    // "ß" has no single capital in this mapping, and the dotless i stays as it is because its
    // capital would be the ASCII I.
    EXPECT_EQ(TextCompare::ToUpperInvariant("straße ıi"), "STRAßE ıI");
    EXPECT_EQ(TextCompare::ToLowerInvariant("答😀"), "答😀");
}

}  // namespace
