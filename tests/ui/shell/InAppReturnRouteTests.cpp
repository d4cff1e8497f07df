/*
 * Runs a table of return addresses through InAppReturnRoute::IsInAppRoute and compares each answer
 * with the expected one.
 */
#include <gtest/gtest.h>

#include "ui/shell/services/InAppReturnRoute.h"

namespace Velmora::UI::Shared::Testing {
namespace {

using Services::InAppReturnRoute;

TEST(InAppReturnRouteTest, AcceptsOnlyRoutesInsideTheApp) {
    // A colon inside the query is accepted (`Search=a:b`), but one that ends a scheme is not, even
    // for the app's own `app:`. Two leading slashes or backslashes, in any mix, are refused too.
    const std::pair<const char*, bool> cases[] = {
        {"/contest", true},
        {"/viewresource?Id=3&Search=a:b", true},
        {"settings", true},
        {"/", true},
        {"", false},
        {"https://elsewhere.example/contest", false},
        {"HTTP://elsewhere.example", false},
        {"//elsewhere.example/contest", false},
        {"/\\elsewhere.example", false},
        {"\\\\elsewhere.example", false},
        {"javascript:alert(1)", false},
        {"data:text/html,x", false},
        {" /contest", false},
        {"/con\ttest", false},
        {"app://velmora/contest", false},
    };
    for (const auto& [address, accepted] : cases) {
        EXPECT_EQ(InAppReturnRoute::IsInAppRoute(address), accepted) << address;
    }
}

}  // namespace
}  // namespace Velmora::UI::Shared::Testing
