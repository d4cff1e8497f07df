/*
 * Covers how cancellation spreads from a CancellationTokenSource to callbacks, linked sources and
 * delays, and what removing a registration promises. The threaded tests use HeldCall to keep a
 * callback in progress on a cancelling thread while a third thread removes a registration. Whether
 * that removal returns early tells if it waited for the callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/HeldCall.h"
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
    // The second Cancel must find nothing left to call, or the log would hold 2 and 1 twice.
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
    // A separate linked source is used for each direction, since cancelling the first one leaves
    // it unable to show that a parent's cancellation arrives.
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
    // The delay is far longer than the 10 ms timer, so the loop ends promptly only if the
    // cancellation reaches it.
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
    // The loop has not been run, so Cancel itself must have completed the task.
    EXPECT_TRUE(delay.IsCanceled());
    // With the token already cancelled, the returned task is finished from the start and no
    // hour-long timer matters.
    EXPECT_TRUE(Delay(std::chrono::hours(1), source.Token()).IsCanceled());
}

TEST(Cancellation, RemovingARegistrationWaitsForItsCallbackRunningOnAnotherThread) {
    struct RemovalCase {
        const char* how;
        std::function<void(std::optional<CancellationRegistration>&)> remove;
    };
    const RemovalCase cases[] = {
        {"Reset", [](auto& registration) { registration->Reset(); }},
        {"destroyed", [](auto& registration) { registration.reset(); }},
        {"assigned over", [](auto& registration) { *registration = CancellationRegistration(); }},
    };
    for (const auto& removal : cases) {
        SCOPED_TRACE(removal.how);
        CancellationTokenSource source;
        Testing::HeldCall call;
        // Stands for an object the callback uses. It is atomic because the remover thread writes
        // it while the cancelling thread reads it.
        std::atomic<bool> ownerAlive = true;
        std::atomic<bool> ranAfterOwnerDied = false;
        // The optional lets the "destroyed" case end the registration's life in the middle of the
        // test.
        std::optional<CancellationRegistration> registration = source.Token().Register([&] {
            call.Hold();
            if (!ownerAlive) ranAfterOwnerDied = true;
        });
        std::thread canceller([&] { source.Cancel(); });
        const bool early = call.RemovalReturnsDuringTheCall([&] {
            removal.remove(registration);
            // Runs only after the removal returns. If that happened during the held callback, the
            // callback would wake to find its owner gone and set ranAfterOwnerDied.
            ownerAlive = false;
        });
        canceller.join();
        EXPECT_FALSE(early);
        EXPECT_FALSE(ranAfterOwnerDied);
    }
}

TEST(Cancellation, ACallbackMayRemoveItsOwnRegistration) {
    CancellationTokenSource source;
    CancellationRegistration registration;
    bool ran = false;
    // The callback captures the variable by reference, so it finds the registration assigned here
    // once Cancel runs. Reset is then called on the thread running the callback, where waiting for
    // the callback to finish would never end.
    registration = source.Token().Register([&] {
        registration.Reset();
        ran = true;
    });
    source.Cancel();
    EXPECT_TRUE(ran);
}

TEST(Cancellation, ACallbackRemovedWhileAnotherRunsIsNotCalled) {
    CancellationTokenSource source;
    Testing::HeldCall call;
    std::atomic<bool> olderRan = false;
    // Callbacks run newest first, so the older one is still pending while the newer one is held.
    auto older = source.Token().Register([&] { olderRan = true; });
    auto newer = source.Token().Register([&] { call.Hold(); });
    std::thread canceller([&] { source.Cancel(); });
    // Here an early return is wanted: the older callback is not the one running, so there is
    // nothing to wait for.
    EXPECT_TRUE(call.RemovalReturnsDuringTheCall([&] { older.Reset(); }));
    canceller.join();
    EXPECT_FALSE(olderRan);
}
