#include <gtest/gtest.h>

#include <vector>

#include "runtime/tasks/PeriodicTimer.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/tasks/TaskCompletionSource.h"

using namespace Velmora::Runtime;
using namespace std::chrono_literals;

TEST(Delay, CompletesOnlyWhenTheManualClockReachesIt) {
    RunLoopDispatcher dispatcher;
    dispatcher.UseManualClock();
    Task<> delay = Delay(100ms);
    dispatcher.AdvanceTime(99ms);
    EXPECT_FALSE(delay.IsCompleted());
    dispatcher.AdvanceTime(1ms);
    EXPECT_TRUE(delay.IsCompleted());
}

TEST(Delay, RealTimeDelayWithoutADispatcherUsesTheTimerThread) {
    Task<> delay = Delay(5ms);
    auto deadline = std::chrono::steady_clock::now() + 5s;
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
        ticks.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(dispatcher.Now() - start)
                .count());
    });
    timer.Start(10ms, 100ms);
    dispatcher.AdvanceTime(250ms);
    EXPECT_EQ(ticks, (std::vector<long>{10, 110, 210}));
    timer.Stop();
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
    self = &timer;
    timer.Start(1ms, 1ms);
    dispatcher.AdvanceTime(100ms);
    EXPECT_EQ(ticks, 2);
}

TEST(RunLoopDispatcher, ATaskCompletingAfterTheLoopGaveUpAndWentAwayIsHarmless) {
    TaskCompletionSource<> never;
    {
        RunLoopDispatcher dispatcher;
        EXPECT_THROW(dispatcher.RunUntilComplete(never.Task(), 10ms), std::runtime_error);
    }
    never.SetResult();
    SUCCEED();
}
