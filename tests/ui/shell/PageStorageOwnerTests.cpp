// Binding the page's session storage to the member who signed in, and clearing it at logout.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "components/testing/FakeJSRuntime.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "ui/shell/services/PageStorageOwner.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Services {
namespace {

using Velmora::Components::Testing::FakeJSRuntime;
namespace ScriptFunctions = Velmora::Names::ScriptFunctions;

TEST(PageStorageOwnerTest, BindsTheMemberAndAnswersWhetherAnotherMembersItemsWereDropped) {
    Runtime::RunLoopDispatcher dispatcher;
    auto js = std::make_shared<FakeJSRuntime>();
    // BindToUserAsync hands on what the page function answers, so the true configured here, before
    // the call, is what the run below must yield.
    js->Setup(std::string(ScriptFunctions::BindStorageToUser)).Returns(true);
    PageStorageOwner owner(js);
    EXPECT_TRUE(dispatcher.RunUntilComplete(owner.BindToUserAsync("user-2")));
    // One recorded call with the member's id as its first argument shows that the id travels to
    // the page unchanged.
    const auto calls = js->CallsTo(ScriptFunctions::BindStorageToUser);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Argument<std::string>(0), "user-2");
    // An empty id names no member and is refused with invalid_argument instead of being bound.
    EXPECT_THROW(dispatcher.RunUntilComplete(owner.BindToUserAsync("")), std::invalid_argument);
}

TEST(PageStorageOwnerTest, ClearsAndPassesAPageFailureOn) {
    Runtime::RunLoopDispatcher dispatcher;
    auto js = std::make_shared<FakeJSRuntime>();
    PageStorageOwner owner(js);
    // No reply is configured for this function yet, and the fake still lets the call complete.
    dispatcher.RunUntilComplete(owner.ClearAsync());
    EXPECT_EQ(js->CallsTo(ScriptFunctions::ClearStorage).size(), 1u);
    // Configured only after the first clear has succeeded, so one owner meets both outcomes. The
    // page's failure must reach the caller; which exception type carries it is left open.
    js->Setup(std::string(ScriptFunctions::ClearStorage)).Fails("no storage");
    EXPECT_ANY_THROW(dispatcher.RunUntilComplete(owner.ClearAsync()));
}

}  // namespace
}  // namespace Velmora::UI::Shared::Services
