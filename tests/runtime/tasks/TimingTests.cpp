/*
 * Exercises delays, periodic timers and run loops, on a hand-moved clock where exact times matter
 * and on the real clock where other threads take part. A delay is never told which loop to use: it
 * picks up the RunLoopDispatcher living on the calling thread, so each test builds the loop, and
 * sets its clock, before creating a wait. The later tests are about lifetime, with tasks
 * completing after their loop has gone and loops being destroyed with continuations still queued.
 */
#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/PeriodicTimer.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "runtime/tasks/ThreadPool.h"

using namespace Velmora::Runtime;
using namespace std::chrono_literals;

TEST(Delay, CompletesOnlyWhenTheManualClockReachesIt) {
    RunLoopDispatcher dispatcher;
    dispatcher.UseManualClock();
    Task<> delay = Delay(100ms);
    // The boundary is inclusive: 99 ms leaves the delay pending, and the next 1 ms, exactly 100 in
    // total, completes it.
    dispatcher.AdvanceTime(99ms);
    EXPECT_FALSE(delay.IsCompleted());
    dispatcher.AdvanceTime(1ms);
    EXPECT_TRUE(delay.IsCompleted());
}

TEST(Delay, RealTimeDelayWithoutADispatcherUsesTheTimerThread) {
    Task<> delay = Delay(5ms);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // Bounds the polling, so a timer thread that never fires fails the test after 5 s instead of
    // hanging it.
    while (!delay.IsCompleted() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(delay.IsCompleted());
}

TEST(PeriodicTimer, TicksFirstThenEveryPeriodUntilStopped) {
    RunLoopDispatcher dispatcher;
    dispatcher.UseManualClock();
    std::vector<long> ticks;
    auto start = dispatcher.Now();
    PeriodicTimer timer(dispatcher, [&] {
        // Within a tick, Now() gives the time at which that tick was due, not the 250 ms the clock
        // is being moved to.
        ticks.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(dispatcher.Now() - start)
                .count());
    });
    // The first argument is the time to the first tick, the second the gap between ticks: 10, 110
    // and 210 fall within 250 ms, while 310 does not.
    timer.Start(10ms, 100ms);
    dispatcher.AdvanceTime(250ms);
    EXPECT_EQ(ticks, (std::vector<long>{10, 110, 210}));
    timer.Stop();
    // A timer still running would add ten ticks here, at 310 to 1210 ms.
    dispatcher.AdvanceTime(1s);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(PeriodicTimer, StopFromInsideATickEndsIt) {
    RunLoopDispatcher dispatcher;
    dispatcher.UseManualClock();
    int ticks = 0;
    PeriodicTimer* self = nullptr;
    PeriodicTimer timer(dispatcher, [&] {
        if (++ticks == 2) self->Stop();
    });
    // The callback captures the pointer by reference, so it must be set before Start lets a tick
    // run.
    self = &timer;
    timer.Start(1ms, 1ms);
    // One advance covers 100 due times, so Stop has to take effect in the middle of AdvanceTime,
    // right after the second tick.
    dispatcher.AdvanceTime(100ms);
    EXPECT_EQ(ticks, 2);
}

TEST(RunLoopDispatcher, ATaskCompletingAfterTheLoopGaveUpAndWentAwayIsHarmless) {
    // Declared outside the block so that it outlives the dispatcher. The wait gives up after 10 ms
    // with the task still pending, and SetResult then runs against a loop already destroyed.
    TaskCompletionSource<> never;
    {
        RunLoopDispatcher dispatcher;
        EXPECT_THROW(dispatcher.RunUntilComplete(never.Task(), 10ms), std::runtime_error);
    }
    never.SetResult();
    SUCCEED();
}

namespace {

// Blocks this thread until `task` completes (at most 5 s).
void WaitOutside(const Task<>& task) {
    // Shared with the continuation, which may still run after this function has given up and
    // returned.
    auto done = std::make_shared<std::promise<void>>();
    task.OnCompleted([done] { done->set_value(); });
    // A failed ASSERT leaves only this helper; the caller carries on with its next line.
    ASSERT_EQ(done->get_future().wait_for(5s), std::future_status::ready);
}

// Starts a wait of `huge`, then one of 20 ms, waits for the short one; true when the huge one
// has ended too.
bool CancelAfterEndsEarly(std::chrono::milliseconds huge) {
    CancellationTokenSource late;
    CancellationTokenSource soon;
    late.CancelAfter(huge);
    soon.CancelAfter(20ms);
    TaskCompletionSource<> cancelled;
    auto registration = soon.Token().Register([cancelled]() mutable { cancelled.TrySetResult(); });
    WaitOutside(cancelled.Task());
    // The huge wait was armed first, so if its deadline had wrapped round into the past it would
    // have fired by the time the 20 ms one did.
    return late.IsCancellationRequested();
}

bool DelayOnTheTimerThreadEndsEarly(std::chrono::milliseconds huge) {
    Task<> late = Delay(huge);
    WaitOutside(Delay(20ms));
    return late.IsCompleted();
}

bool DelayOnARunLoopEndsEarly(std::chrono::milliseconds huge, bool manualClock) {
    RunLoopDispatcher dispatcher;
    if (manualClock) dispatcher.UseManualClock();
    Task<> late = Delay(huge);
    // Nothing has moved the manual clock yet at this point, so in that case RunUntilComplete
    // itself has to get it to the 20 ms deadline.
    dispatcher.RunUntilComplete(Delay(20ms));
    // A year is 8,760 hours, still far short of the smallest delay under test, 10,000,000 hours.
    if (manualClock) dispatcher.AdvanceTime(24h * 365);
    return late.IsCompleted();
}

}  // namespace

TEST(Timing, DeadlinesBeyondTheClockNeverArrive) {
    struct WaitCase {
        const char* what;
        std::function<bool(std::chrono::milliseconds)> endsEarly;
    };
    const WaitCase waits[] = {
        {"CancelAfter", CancelAfterEndsEarly},
        {"Delay without a dispatcher", DelayOnTheTimerThreadEndsEarly},
        {"Delay on a run loop", [](auto huge) { return DelayOnARunLoopEndsEarly(huge, false); }},
        {"Delay on a manual clock", [](auto huge) { return DelayOnARunLoopEndsEarly(huge, true); }},
    };
    // Even the smallest value overflows a 64-bit count of nanoseconds: 10,000,000 hours are 3.6e19
    // ns, against a maximum of about 9.2e18.
    const std::chrono::milliseconds hugeDelays[] = {
        std::chrono::milliseconds::max(),
        std::chrono::milliseconds::max() / 2,
        std::chrono::hours(10'000'000),
    };
    for (const auto& wait : waits) {
        for (auto huge : hugeDelays) {
            SCOPED_TRACE(std::string(wait.what) + " of " + std::to_string(huge.count()) + " ms");
            EXPECT_FALSE(wait.endsEarly(huge));
        }
    }
}

TEST(RunLoopDispatcher, DestroyingTheLoopFinishesTheContinuationsQueuedOnIt) {
    struct QueuedCase {
        const char* how;
        std::function<Task<>(TaskCompletionSource<>&)> wait;
        std::function<void(TaskCompletionSource<>&)> queue;
    };
    const QueuedCase cases[] = {
        {"completed on another thread", [](TaskCompletionSource<>& gate) { return gate.Task(); },
         [](TaskCompletionSource<>& gate) {
             // Joining ensures that the gate is complete before the dispatcher is destroyed. The
             // loop is not run in between, so the waiter's continuation is still queued at that
             // moment.
             std::thread([gate]() mutable { gate.SetResult(); }).join();
         }},
        {"yielding", [](TaskCompletionSource<>&) -> Task<> { co_await Yield(); },
         [](TaskCompletionSource<>&) {}},
        {"due timer", [](TaskCompletionSource<>&) { return Delay(0ms); },
         [](TaskCompletionSource<>&) {}},
    };
    for (const auto& queued : cases) {
        SCOPED_TRACE(queued.how);
        auto frameAlive = std::make_shared<bool>(true);
        TaskCompletionSource<> gate;
        {
            RunLoopDispatcher dispatcher;
            // The lambda captures nothing and takes its arguments by value, so all it needs lives
            // in the coroutine frame.
            auto waiter = [](Task<> wait, std::shared_ptr<bool> alive) -> Task<> {
                // A shared_ptr calls its deleter even for a null pointer, so the flag is cleared
                // when this local goes, whether the coroutine ran to its end or its frame was
                // destroyed.
                std::shared_ptr<void> clearOnExit(nullptr, [alive](void*) { *alive = false; });
                co_await wait;
            };
            FireAndForget(waiter(queued.wait(gate), frameAlive), "queued waiter");
            queued.queue(gate);
        }
        EXPECT_FALSE(*frameAlive);
    }
}

TEST(RunLoopDispatcher, WorkReachingALoopThatIsGoneIsDropped) {
    struct CompletionCase {
        const char* where;
        std::function<void(TaskCompletionSource<>&)> complete;
    };
    const CompletionCase cases[] = {
        {"this thread", [](TaskCompletionSource<>& gate) { gate.SetResult(); }},
        {"a pool job",
         [](TaskCompletionSource<>& gate) {
             WaitOutside(ThreadPool::Shared().RunAsync([gate]() mutable { gate.SetResult(); }));
         }},
    };
    for (const auto& completion : cases) {
        SCOPED_TRACE(completion.where);
        TaskCompletionSource<> gate;
        auto dispatcher = std::make_unique<RunLoopDispatcher>();
        // An awaiter of a coroutine that owns no frame: only where it resumes matters here.
        EXPECT_FALSE(gate.Task().operator co_await().await_ready());
        // Registers the continuation while the loop is alive; the reset that follows leaves it
        // aimed at a loop that is gone.
        gate.Task().operator co_await().await_suspend(std::noop_coroutine());
        dispatcher.reset();
        completion.complete(gate);
        EXPECT_TRUE(gate.Task().IsCompleted());
    }
}
