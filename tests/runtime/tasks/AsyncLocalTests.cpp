/*
 * Checks that a value set in an AsyncLocal travels with the coroutine started under it, not with
 * the thread that later resumes it. Both tests park a coroutine on a TaskCompletionSource gate,
 * then open the gate where another value, or none, is current. They compare what the coroutine and
 * the code around it read.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "runtime/tasks/AsyncLocal.h"
#include "runtime/tasks/Task.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Runtime {
namespace {

const AsyncLocal<std::string> chainName;

std::string NameOrNone() {
    const std::string* name = chainName.Value();
    return name != nullptr ? *name : "none";
}

// The name seen before and after a suspension that another thread ends.
Task<std::string> NamesAcross(Task<> gate) {
    std::string seen = NameOrNone();
    co_await gate;
    co_return seen + "," + NameOrNone();
}

TEST(AsyncLocal, FlowsIntoStartedTasksAcrossAResumptionOnAnotherThread) {
    TaskCompletionSource<> gate;
    Task<std::string> task;
    {
        // The scope closes before the gate opens, so the second "refresh" can only come from what
        // the suspended task kept.
        auto scope = chainName.Set("refresh");
        task = NamesAcross(gate.Task());
    }
    std::string seenByCompleter;
    std::thread completer([&] {
        gate.SetResult();
        seenByCompleter = NameOrNone();
    });
    completer.join();

    EXPECT_EQ(task.Result(), "refresh,refresh");
    EXPECT_EQ(seenByCompleter, "none");  // the resumed chain's value went back with it
    EXPECT_EQ(NameOrNone(), "none");
}

TEST(AsyncLocal, AValueSetInsideATaskStaysInItsChain) {
    TaskCompletionSource<> gate;
    auto setsAndWaits = [](Task<> g) -> Task<std::string> {
        auto scope = chainName.Set("inner");
        co_await g;
        co_return NameOrNone();
    };
    auto outer = chainName.Set("outer");
    Task<std::string> task = setsAndWaits(gate.Task());

    EXPECT_EQ(NameOrNone(), "outer");  // the suspended task handed the caller its own value
    // Awaiting a completed task does not suspend, so both reads happen during this call, while
    // "outer" is current.
    Task<std::string> unrelated = NamesAcross(CompletedTask());
    gate.SetResult();
    EXPECT_EQ(task.Result(), "inner");
    EXPECT_EQ(unrelated.Result(), "outer,outer");
    EXPECT_EQ(NameOrNone(), "outer");
}

}  // namespace
}  // namespace Velmora::Runtime
