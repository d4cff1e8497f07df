/*
 * Checks embedded data through its accessors: AllBytes gives 256 bytes, each equal to its own
 * index, with a NUL readable just past the end of the view.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "runtime_config_tests_embedded.h"

namespace Velmora::Tests {
namespace {

TEST(EmbedFilesTest, BytesArriveExactlyAndNulTerminated) {
    std::string_view all = Embedded::AllBytes();
    ASSERT_EQ(all.size(), 256u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(all[i]), i) << "byte " << i;
    }
    EXPECT_EQ(all.data()[all.size()], '\0');

    EXPECT_TRUE(Embedded::Empty().empty());
    EXPECT_EQ(Embedded::SpacedName(), "spaced name\n");
}

}  // namespace
}  // namespace Velmora::Tests
