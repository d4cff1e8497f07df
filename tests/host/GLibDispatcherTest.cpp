#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/linux/GLibDispatcher.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Host::Linux {
namespace {

// A private main context made the test thread's default, iterated by hand.
class GLibDispatcherTest : public ::testing::Test {
protected:
    GLibDispatcherTest() : context_(g_main_context_new()) {
        g_main_context_push_thread_default(context_);
        dispatcher_.emplace();
    }
    ~GLibDispatcherTest() override {
        dispatcher_.reset();
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }

    template <class Done>
    void IterateUntil(Done done) {
        const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
        while (!done() && g_get_monotonic_time() < deadline)
            g_main_context_iteration(context_, TRUE);
        ASSERT_TRUE(done());
    }

    GMainContext* context_;
    std::optional<GLibDispatcher> dispatcher_;
};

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
    dispatcher_->Post([&] { order.push_back("now"); });
    IterateUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"now", "late"}));
    EXPECT_GE(ranAt - start, 50 * 1000);
}

TEST_F(GLibDispatcherTest, ResumesAwaitersOnTheUiThread) {
    ASSERT_EQ(Runtime::Dispatcher::Current(), &*dispatcher_);
    Runtime::TaskCompletionSource<int> source;
    std::thread::id resumedOn;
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

}  // namespace
}  // namespace Velmora::Host::Linux
