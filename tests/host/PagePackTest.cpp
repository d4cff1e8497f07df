/*
 * Checks how a pack of path, decimal length and contents is split into views, and which malformed
 * packs are refused with std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "web/PagePack.h"

namespace Velmora::Web {
namespace {

// The pack's NUL separators written as '|'.
std::string Pack(std::string text) {
    std::replace(text.begin(), text.end(), '|', '\0');
    return text;
}

TEST(PagePackTest, ReadsEveryFileAsAViewIntoThePack) {
    const auto pack = Pack("/index.html|5|<p>|x/empty|0|");
    const auto files = PagePack::Parse(pack);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "/index.html");
    EXPECT_EQ(files[0].second, Pack("<p>|x")) << "contents may hold NUL bytes";
    EXPECT_EQ(files[1].first, "/empty");
    EXPECT_EQ(files[1].second, "");
    // The path takes 11 bytes, the length 1 and their two NULs 2, so the contents begin at byte 14
    // of the pack itself, not of a copy.
    EXPECT_EQ(files[0].second.data(), pack.data() + 14);
    EXPECT_TRUE(PagePack::Parse("").empty());
}

TEST(PagePackTest, RefusesAPackCutShortOrMalformed) {
    for (const char* bad : {"/a|5|abc", "/a", "/a|5", "a|1|x", "/a|x|", "/a|-1|", "/a|1z|x"}) {
        EXPECT_THROW(PagePack::Parse(Pack(bad)), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace Velmora::Web
