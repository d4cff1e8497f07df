#include <gtest/gtest.h>

#include <vector>

#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"

using namespace Velmora::Runtime;

TEST(Cancellation, CallbacksRunNewestFirstOnceAndUnregisteredOnesDoNot) {
    CancellationTokenSource source;
    std::vector<int> calls;
    auto first = source.Token().Register([&] { calls.push_back(1); });
    auto second = source.Token().Register([&] { calls.push_back(2); });
    auto removed = source.Token().Register([&] { calls.push_back(3); });
    removed.Reset();
    source.Cancel();
    source.Cancel();
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
}

TEST(Cancellation, RegisteringOnACancelledTokenRunsAtOnce) {
    CancellationTokenSource source;
    source.Cancel();
    bool ran = false;
    auto registration = source.Token().Register([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_THROW(source.Token().ThrowIfCancellationRequested(), OperationCanceledException);
}

TEST(Cancellation, DefaultTokenNeverCancels) {
    CancellationToken none = CancellationToken::None();
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    EXPECT_NO_THROW(none.ThrowIfCancellationRequested());
}

TEST(Cancellation, LinkedSourceFollowsAnyParentButNotTheOtherWay) {
    CancellationTokenSource a, b;
    auto linked = CancellationTokenSource::CreateLinkedTokenSource({a.Token(), b.Token()});
    linked.Cancel();
    EXPECT_FALSE(a.IsCancellationRequested());

    auto again = CancellationTokenSource::CreateLinkedTokenSource({a.Token(), b.Token()});
    b.Cancel();
    EXPECT_TRUE(again.IsCancellationRequested());
    EXPECT_FALSE(a.IsCancellationRequested());
}

TEST(Cancellation, CancelAfterFiresFromTheTimerThread) {
    RunLoopDispatcher dispatcher;
    CancellationTokenSource source;
    source.CancelAfter(std::chrono::milliseconds(10));
    Task<> delay = Delay(std::chrono::seconds(30), source.Token());
    EXPECT_THROW(dispatcher.RunUntilComplete(delay), TaskCanceledException);
    EXPECT_TRUE(delay.IsCanceled());
}

TEST(Cancellation, CancellingADelayEndsItWithACanceledTask) {
    RunLoopDispatcher dispatcher;
    CancellationTokenSource source;
    Task<> delay = Delay(std::chrono::hours(1), source.Token());
    EXPECT_FALSE(delay.IsCompleted());
    source.Cancel();
    EXPECT_TRUE(delay.IsCanceled());
    EXPECT_TRUE(Delay(std::chrono::hours(1), source.Token()).IsCanceled());
}
