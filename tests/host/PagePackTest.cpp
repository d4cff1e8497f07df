#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "web/PagePack.h"

namespace Velmora::Web {
namespace {

using namespace std::string_literals;

TEST(PagePackTest, ReadsEveryFileAsAViewIntoThePack) {
    const auto pack = "/index.html\0"s "5\0"s "<p>\0x"s "/empty\0"s "0\0"s;
    const auto files = PagePack::Parse(pack);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "/index.html");
    EXPECT_EQ(files[0].second, "<p>\0x"s) << "contents may hold NUL bytes";
    EXPECT_EQ(files[1].first, "/empty");
    EXPECT_EQ(files[1].second, "");
    EXPECT_EQ(files[0].second.data(), pack.data() + 14);
    EXPECT_TRUE(PagePack::Parse("").empty());
}

TEST(PagePackTest, RefusesAPackCutShortOrMalformed) {
    for (const auto& bad : {"/a\0"s "5\0"s "abc"s, "/a"s, "/a\0"s "5"s, "a\0"s "1\0"s "x"s,
                            "/a\0"s "x\0"s, "/a\0"s "-1\0"s, "/a\0"s "1z\0"s "x"s}) {
        EXPECT_THROW(PagePack::Parse(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace Velmora::Web
