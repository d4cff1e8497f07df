/*
 * Exercises AsyncSemaphore from coroutines on one RunLoopDispatcher, from plain threads that poll
 * the returned task, and from coroutines with no dispatcher at all. The tests follow a slot from
 * Release to the next waiter and use the final CurrentCount to show that none was lost or handed
 * out twice. Where a dispatcher is present, waiters make progress only once its loop is run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"

using namespace Velmora::Runtime;

namespace {

// Takes the lock, records entry, lets other work run while holding it, records exit.
Task<> Critical(AsyncSemaphore& lock, std::string name, std::vector<std::string>& log) {
    co_await lock.WaitAsync();
    log.push_back(name + " in");
    // The yields give queued coroutines a chance to run while the lock is held. If the lock let
    // one in, "b in" would land between "a in" and "a out".
    co_await Yield();
    co_await Yield();
    log.push_back(name + " out");
    lock.Release();
}

}  // namespace

TEST(AsyncSemaphore, CoroutinesOnOneThreadTakeTurnsInArrivalOrder) {
    RunLoopDispatcher dispatcher;
    AsyncSemaphore lock(1, 1);
    std::vector<std::string> log;
    std::vector<Task<>> tasks;
    // Tasks start eagerly, so these calls reach WaitAsync in the order a, b, c before the loop
    // runs.
    for (const char* name : {"a", "b", "c"}) tasks.push_back(Critical(lock, name, log));
    dispatcher.RunUntilComplete(WhenAll(tasks));
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_EQ(lock.CurrentCount(), 1);
}

TEST(AsyncSemaphore, WaitingDoesNotBlockTheThread) {
    RunLoopDispatcher dispatcher;
    AsyncSemaphore lock(0, 1);
    bool entered = false;
    auto enter = [](AsyncSemaphore& s, bool& flag) -> Task<> {
        co_await s.WaitAsync();
        flag = true;
    };
    Task<> waiter = enter(lock, entered);
    EXPECT_FALSE(waiter.IsCompleted());
    lock.Release();
    EXPECT_FALSE(entered) << "released waiters resume through their dispatcher";
    dispatcher.RunUntilComplete(waiter);
    EXPECT_TRUE(entered);
    // The released slot went to the waiter, which never gives it back.
    EXPECT_EQ(lock.CurrentCount(), 0);
}

TEST(AsyncSemaphore, CancelledWaiterLeavesTheQueueAndTheSlotGoesToTheNext) {
    RunLoopDispatcher dispatcher;
    AsyncSemaphore lock(0, 1);
    CancellationTokenSource source;
    Task<> cancelled = lock.WaitAsync(source.Token());
    Task<> next = lock.WaitAsync();
    source.Cancel();
    EXPECT_THROW(dispatcher.RunUntilComplete(cancelled), OperationCanceledException);
    lock.Release();
    dispatcher.RunUntilComplete(next);
    // Zero shows that the one released slot reached the second waiter and was not spent on the
    // cancelled one.
    EXPECT_EQ(lock.CurrentCount(), 0);
}

TEST(AsyncSemaphore, CountsAreChecked) {
    AsyncSemaphore lock(1, 1);
    EXPECT_THROW(lock.Release(), SemaphoreFullException);
    EXPECT_TRUE(lock.TryWait());
    EXPECT_FALSE(lock.TryWait());
    // The starting count of 2 is above the maximum of 1, so construction itself must fail.
    EXPECT_THROW(AsyncSemaphore(2, 1), std::invalid_argument);
}

TEST(AsyncSemaphore, ManyThreadsNeverExceedTheCount) {
    RunLoopDispatcher dispatcher;
    AsyncSemaphore lock(2, 2);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Nothing is awaited on these threads, so each polls its task until the slot is
                // its own.
                Task<> wait = lock.WaitAsync();
                while (!wait.IsCompleted()) std::this_thread::yield();
                int now = ++inside;
                int seen = most.load();
                // Raises the recorded maximum without a lock. A failed exchange reloads seen: with
                // now 2 and seen 1, if another thread stores 2 first, seen becomes 2 and the loop
                // ends.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                // The decrement must come before Release. Otherwise the next holder could count
                // itself while this one is still counted, and most could read 3 with only two
                // slots in use.
                --inside;
                lock.Release();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_LE(most.load(), 2);
    EXPECT_EQ(lock.CurrentCount(), 2);
}

TEST(AsyncSemaphore, WaitersWithoutADispatcherResumeOnThePoolNotInsideRelease) {
    // A current dispatcher would take over the resumption and this test would no longer cover the
    // pool path.
    ASSERT_EQ(Dispatcher::Current(), nullptr);
    constexpr int waiterCount = 10'000;
    AsyncSemaphore lock(0, 1);
    std::atomic<int> done{0};
    std::promise<void> allDone;
    auto takeTurn = [](AsyncSemaphore& s, std::atomic<int>& finished, std::promise<void>& last,
                       std::thread::id releasingThread) -> Task<> {
        co_await s.WaitAsync();
        EXPECT_NE(std::this_thread::get_id(), releasingThread);
        // Each waiter hands the slot to the next: resumed inline, this would nest once per waiter.
        s.Release();
        // Each increment yields a different number, so just one waiter sees 10,000 and fulfils the
        // promise, which may be set only once. Counting after Release also means no waiter still
        // has to release when the promise is set.
        if (++finished == waiterCount) last.set_value();
    };
    std::vector<Task<>> waiters;
    for (int i = 0; i < waiterCount; ++i)
        waiters.push_back(takeTurn(lock, done, allDone, std::this_thread::get_id()));
    lock.Release();
    ASSERT_EQ(allDone.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(done.load(), waiterCount);
}

TEST(AsyncSemaphore, CancellableWaitsRaceReleasesSafely) {
    constexpr int rounds = 2'000;
    // No maximum is passed, because the releaser may get as many as 2,000 releases ahead of the
    // waits.
    AsyncSemaphore lock(0);
    CancellationTokenSource source;
    std::thread releaser([&] {
        for (int i = 0; i < rounds; ++i) lock.Release();
    });
    std::vector<Task<>> waits;
    // The source is never cancelled, so each wait has to end with a slot whether its release came
    // earlier or later.
    for (int i = 0; i < rounds; ++i) waits.push_back(lock.WaitAsync(source.Token()));
    releaser.join();
    for (auto& wait : waits) {
        while (!wait.IsCompleted()) std::this_thread::yield();
        EXPECT_FALSE(wait.IsFaulted());
    }
    EXPECT_EQ(lock.CurrentCount(), 0);
}
