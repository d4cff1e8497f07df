/*
 * Checks the conversions between bytes and Base64 text, percent and form encoding, and trimming by
 * character. Malformed Base64 is tested through both entry points: the Try form returns an empty
 * result where the plain form throws FormatException.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/Base64.h"
#include "runtime/text/FormatException.h"
#include "runtime/text/TextTrim.h"
#include "runtime/text/UriEscape.h"

using namespace Velmora::Runtime;

namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64Test, EncodesAndDecodesTheRfc4648Vectors) {
    // Three bytes make four characters. One byte left over gives two characters and "==", two
    // bytes give three and "=".
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::Encode(std::string_view(plain)), encoded);
        EXPECT_EQ(AsText(Base64::Decode(encoded)), plain);
    }
}

TEST(Base64Test, UrlFormUsesItsOwnAlphabetWithoutPadding) {
    // Split into groups of six bits these bytes are 62, 63, 62, 63, the two values for which the
    // alphabets differ.
    const std::vector<std::uint8_t> bytes = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(Base64::Encode(bytes), "+/+/");
    EXPECT_EQ(Base64::UrlEncode(bytes), "-_-_");
    EXPECT_EQ(Base64::UrlEncode(std::string_view("f")), "Zg");
    EXPECT_EQ(AsText(Base64::UrlDecode("Zg")), "f");
    EXPECT_EQ(AsText(Base64::UrlDecode("Zg==")), "f");
    EXPECT_EQ(Base64::UrlDecode("-_-_"), bytes);
}

TEST(Base64Test, RejectsMalformedText) {
    // Covers a foreign character, missing or surplus padding, a lone character, padding in the
    // middle, data after padding and a mix of both alphabets.
    for (const char* text : {"Zm9v!", "Zg=", "Zg===", "Z", "Zm=9v", "Zg==Zg==", "+/+_", "===="}) {
        EXPECT_FALSE(Base64::TryDecode(text)) << text;
        EXPECT_THROW(Base64::Decode(text), FormatException) << text;
    }
    EXPECT_FALSE(Base64::TryUrlDecode("+/+/"));
    // The URL form may leave padding out, but padding that is present must be complete.
    EXPECT_FALSE(Base64::TryUrlDecode("Zg="));
    EXPECT_EQ(AsText(Base64::Decode("Zm9v\r\nYmFy")), "foobar");  // line breaks are skipped
}

TEST(Base64Test, A32ByteKeyIs44Characters) {
    // Ten groups of three bytes give 40 characters, and the two bytes left over give four more,
    // including one "=".
    const std::vector<std::uint8_t> key(32, 0xA5);
    const std::string text = Base64::Encode(key);
    EXPECT_EQ(text.size(), 44u);
    EXPECT_EQ(Base64::Decode(text), key);
}

TEST(UriEscapeTest, EscapesEverythingButUnreservedCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain-._~AZ09", "plain-._~AZ09"},
        {"a b", "a%20b"},
        {"&?#/+=%", "%26%3F%23%2F%2B%3D%25"},
        {"é", "%C3%A9"},
        {"答", "%E7%AD%94"},
        {" ", "%20"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(UriEscape::EscapeDataString(text), escaped);
}

TEST(UriEscapeTest, FormEncodingWritesSpacesAsPlus) {
    // A plus sign in the data must become %2B, since a bare plus stands for a space.
    EXPECT_EQ(UriEscape::FormUrlEncode("a b&c+d"), "a+b%26c%2Bd");
    EXPECT_EQ(UriEscape::FormUrlEncode(
                  {{"grant_type", "password"}, {"username", "a.b@c.org"}, {"", "x y"}}),
              "grant_type=password&username=a.b%40c.org&=x+y");
}

TEST(TextTrimTest, TrimsWhiteSpaceOrAGivenSet) {
    EXPECT_EQ(TextTrim::Trim(" \t\u00A0答案\u3000\n"), "答案");
    EXPECT_EQ(TextTrim::TrimStart("  a b  "), "a b  ");
    EXPECT_EQ(TextTrim::TrimEnd("  a b  "), "  a b");
    EXPECT_EQ(TextTrim::Trim("“\"quoted\"” "), "“\"quoted\"”");
    // A given set replaces white space as the default, so the space must be listed; otherwise the
    // trailing one would stop the trimming before the quotes.
    EXPECT_EQ(TextTrim::Trim("“\"quoted\"” ", "“”\" "), "quoted");
    EXPECT_EQ(TextTrim::Trim("«שלום»", "«»"), "שלום");
    EXPECT_EQ(TextTrim::TrimEnd("text...", "."), "text");
    EXPECT_EQ(TextTrim::Trim("....", "."), "");
    EXPECT_EQ(TextTrim::Trim(""), "");
    EXPECT_TRUE(TextTrim::IsNullOrWhiteSpace(" \u2003\n"));
    EXPECT_FALSE(TextTrim::IsNullOrWhiteSpace(" x "));
}

}  // namespace
