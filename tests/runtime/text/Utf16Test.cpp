#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/text/Utf16.h"

using namespace Velmora::Runtime;

namespace {

struct LengthCase {
    const char* Text;
    std::size_t Units;
};

TEST(Utf16Test, CountsUtf16UnitsOfEveryScript) {
    const LengthCase cases[] = {
        {"", 0},
        {"abc", 3},
        {"答案", 2},  // CJK: one unit each
        {"😀", 2},     // beyond the BMP: a surrogate pair
        {"a😀b", 4},
        {"👨‍👩‍👧", 8},  // three pairs joined by two ZWJ
        {"שלום עולם", 9},           // right-to-left letters
        {"مرحبا\u200F", 6},         // Arabic with a right-to-left mark
        {"\xFF", 1},                // a stray byte counts as one unit
        {"\xE7\xAD", 2},            // a cut sequence: each byte one unit
    };
    for (const LengthCase& c : cases) EXPECT_EQ(Utf16::Length(c.Text), c.Units) << c.Text;
}

struct TruncateCase {
    const char* Text;
    std::size_t MaxUnits;
    const char* Expected;
};

TEST(Utf16Test, TruncateNeverSplitsASurrogatePair) {
    const TruncateCase cases[] = {
        {"a😀b", 0, ""},    {"a😀b", 1, "a"},     {"a😀b", 2, "a"},       {"a😀b", 3, "a😀"},
        {"a😀b", 4, "a😀b"}, {"a😀b", 100, "a😀b"}, {"答案是", 2, "答案"}, {"עברית", 3, "עבר"},
    };
    for (const TruncateCase& c : cases) {
        EXPECT_EQ(Utf16::Truncate(c.Text, c.MaxUnits), c.Expected) << c.Text << " " << c.MaxUnits;
    }
}

TEST(Utf16Test, ConvertsBetweenUnitIndexesAndByteOffsets) {
    // units: a=0, 😀=1..2, 答=3, b=4; bytes: a=0, 😀=1..4, 答=5..7, b=8
    const std::string text = "a😀答b";
    EXPECT_EQ(Utf16::ByteOffset(text, 0), 0u);
    EXPECT_EQ(Utf16::ByteOffset(text, 1), 1u);
    EXPECT_EQ(Utf16::ByteOffset(text, 2), 1u);  // inside the pair: back to its start
    EXPECT_EQ(Utf16::ByteOffset(text, 3), 5u);
    EXPECT_EQ(Utf16::ByteOffset(text, 5), 9u);
    EXPECT_THROW(Utf16::ByteOffset(text, 6), std::out_of_range);

    EXPECT_EQ(Utf16::UnitIndex(text, 5), 3u);
    EXPECT_EQ(Utf16::UnitIndex(text, 9), 5u);
    EXPECT_EQ(Utf16::UnitIndex(text, 3), 1u);  // inside the emoji: only 'a' lies before
    EXPECT_THROW(Utf16::UnitIndex(text, 10), std::out_of_range);
}

TEST(Utf16Test, SubstringCountsUnits) {
    EXPECT_EQ(Utf16::Substring("שלום עולם", 5), "עולם");
    EXPECT_EQ(Utf16::Substring("x😀答y", 1, 3), "😀答");
    EXPECT_EQ(Utf16::Substring("abc", 3), "");
    EXPECT_THROW(Utf16::Substring("abc", 4), std::out_of_range);
    EXPECT_THROW(Utf16::Substring("abc", 1, 3), std::out_of_range);
}

}  // namespace
