/*
 * Drives the GLib dispatcher from the test's own thread: work is posted there or from a second
 * thread, and the context is then iterated until the expected effect shows. The tests cover order,
 * delays, where awaiters resume, work that throws and a dispatcher that is gone before its
 * continuation.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <thread>
#include <vector>

#include "MainContextTest.h"
#include "host/linux/GLibDispatcher.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Host::Linux {
namespace {

using GLibDispatcherTest = MainContextTest;

TEST_F(GLibDispatcherTest, RunsWorkPostedFromAnyThreadOnItsOwnThreadInOrder) {
    const auto owner = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<bool> wrongThread = false;
    std::thread poster([&] {
        EXPECT_FALSE(dispatcher_->IsCurrentThread());
        for (int i = 0; i < 100; ++i) {
            dispatcher_->Post([&, i] {
                if (std::this_thread::get_id() != owner) wrongThread = true;
                order.push_back(i);
            });
        }
    });
    // The poster has ended before the iteration starts, so order is checked on a full queue of 100
    // items.
    poster.join();
    EXPECT_TRUE(dispatcher_->IsCurrentThread());
    IterateUntil([&] { return order.size() == 100; });
    EXPECT_FALSE(wrongThread);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(GLibDispatcherTest, RunsDelayedWorkAfterItsDelay) {
    std::vector<std::string> order;
    const gint64 start = g_get_monotonic_time();
    gint64 ranAt = 0;
    dispatcher_->PostAfter(std::chrono::milliseconds(50), [&] {
        ranAt = g_get_monotonic_time();
        order.push_back("late");
    });
    // Posted second but expected first: the delayed item must not hold up work that is due at
    // once.
    dispatcher_->Post([&] { order.push_back("now"); });
    IterateUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"now", "late"}));
    EXPECT_GE(ranAt - start, 50 * 1000);
}

TEST_F(GLibDispatcherTest, ResumesAwaitersOnTheUiThread) {
    ASSERT_EQ(Runtime::Dispatcher::Current(), &*dispatcher_);
    Runtime::TaskCompletionSource<int> source;
    std::thread::id resumedOn;
    // The lambda captures nothing and takes its state as parameters, which live in the coroutine's
    // frame. Captures would dangle, since the closure dies at the end of this statement while the
    // coroutine is still suspended.
    auto awaiting = [](Runtime::Task<int> task, std::thread::id& resumedOn) -> Runtime::Task<int> {
        const int value = co_await task;
        resumedOn = std::this_thread::get_id();
        co_return value + 1;
    }(source.Task(), resumedOn);
    std::thread([source]() mutable { source.SetResult(41); }).join();
    IterateUntil([&] { return awaiting.IsCompleted(); });
    EXPECT_EQ(awaiting.Result(), 42);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(GLibDispatcherTest, KeepsRunningAfterPostedWorkThrows) {
    bool after = false;
    dispatcher_->Post([] { throw std::runtime_error("posted work failed"); });
    dispatcher_->Post([&] { after = true; });
    IterateUntil([&] { return after; });
}

TEST_F(GLibDispatcherTest, DelaysBeyondThirtyTwoBitsOfMillisecondsDoNotWrapAround) {
    using std::chrono::milliseconds;
    // Cut to 32 bits, the first three delays would become 0, 1 and 5 ms and run before the 30 ms
    // item that ends the wait. The maximum also overflows when it is added to a clock or turned
    // into a finer unit.
    const milliseconds hugeDelays[] = {
        milliseconds(std::int64_t{1} << 32),
        milliseconds((std::int64_t{1} << 32) + 1),
        milliseconds((std::int64_t{1} << 33) + 5),
        milliseconds::max(),
    };
    std::vector<std::int64_t> ran;
    for (auto delay : hugeDelays)
        dispatcher_->PostAfter(delay, [&ran, delay] { ran.push_back(delay.count()); });
    bool shortOneRan = false;
    dispatcher_->PostAfter(milliseconds(30), [&] { shortOneRan = true; });
    IterateUntil([&] { return shortOneRan; });
    EXPECT_EQ(ran, std::vector<std::int64_t>{});
}

TEST_F(GLibDispatcherTest, AContinuationForTheDispatcherAfterItIsDestroyedIsDropped) {
    Runtime::TaskCompletionSource<> source;
    // An awaiter of a coroutine that owns no frame: only where it resumes matters here.
    source.Task().operator co_await().await_suspend(std::noop_coroutine());
    // The awaiter is already registered when the dispatcher goes, so SetResult completes the task
    // with nowhere to resume it, and the context must stay without pending work.
    dispatcher_.reset();
    std::thread([source]() mutable { source.SetResult(); }).join();
    EXPECT_TRUE(source.Task().IsCompleted());
    EXPECT_FALSE(g_main_context_pending(context_));
}

}  // namespace
}  // namespace Velmora::Host::Linux
