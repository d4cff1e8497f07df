/*
 * Tests Event: handler order, exceptions, asynchronous handlers, and the lifetime of an
 * EventSubscription relative to its event and to a running handler. A subscription keeps its
 * handler registered until it is reset, destroyed or replaced. The cross-thread test holds a
 * handler in progress with HeldCall and checks that unsubscribing returns only after the handler
 * has ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/tasks/Event.h"
#include "runtime/tasks/HeldCall.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"

using namespace Velmora::Runtime;

TEST(Event, RaiseCallsHandlersInOrderAndStopsAfterUnsubscribe) {
    Event<int> changed;
    std::vector<std::string> log;
    auto first = changed.Subscribe([&](int v) { log.push_back("first " + std::to_string(v)); });
    auto second = changed.Subscribe([&](int v) { log.push_back("second " + std::to_string(v)); });
    changed.Raise(1);
    first.Reset();
    changed.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second 1", "second 2"}));
    EXPECT_EQ(changed.HandlerCount(), 1u);
}

TEST(Event, AHandlerRemovedDuringARaiseIsNotCalledAfterwards) {
    Event<> raised;
    // Created empty so the first handler can capture it, then filled after that handler is
    // subscribed. This order makes the removal happen before the second handler's turn.
    auto second = std::make_unique<EventSubscription>();
    bool secondCalled = false;
    auto first = raised.Subscribe([&] { second.reset(); });
    *second = raised.Subscribe([&] { secondCalled = true; });
    raised.Raise();
    EXPECT_FALSE(secondCalled);
}

TEST(Event, HandlerExceptionReachesTheRaiser) {
    Event<> raised;
    auto failing = raised.Subscribe([] { throw std::runtime_error("handler"); });
    EXPECT_THROW(raised.Raise(), std::runtime_error);

    // This lambda contains no co_await or co_return, so it is an ordinary function that throws
    // from the call itself, before any Task exists. The check accepts the exception from
    // RaiseAsync or from its task.
    Event<> asyncRaised;
    auto asyncFailing =
        asyncRaised.SubscribeAsync([]() -> Task<> { throw std::runtime_error("async"); });
    RunLoopDispatcher dispatcher;
    EXPECT_THROW(dispatcher.RunUntilComplete(asyncRaised.RaiseAsync()), std::runtime_error);
}

TEST(Event, RaiseAsyncAwaitsEachAsyncHandlerBeforeTheNext) {
    RunLoopDispatcher dispatcher;
    dispatcher.UseManualClock();
    Event<std::string> raised;
    std::vector<std::string> log;
    // The argument is taken by value so the coroutine frame still owns it after the delay; a
    // reference could outlive the string it names.
    auto slow = raised.SubscribeAsync([&log](std::string v) -> Task<> {
        log.push_back("slow start " + v);
        co_await Delay(std::chrono::milliseconds(50));
        log.push_back("slow end " + v);
    });
    // A plain handler placed after the asynchronous one: if RaiseAsync did not await, "quick x"
    // would come before "slow end x".
    auto quick = raised.Subscribe([&](const std::string& v) { log.push_back("quick " + v); });
    dispatcher.RunUntilComplete(raised.RaiseAsync("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"slow start x", "slow end x", "quick x"}));
}

TEST(Event, SubscriptionOutlivingTheEventIsHarmless) {
    EventSubscription subscription;
    {
        Event<> raised;
        subscription = raised.Subscribe([] {});
    }
    subscription.Reset();
    SUCCEED();
}

TEST(Event, UnsubscribingWaitsForTheHandlerRunningOnAnotherThread) {
    struct HandlerCase {
        const char* kind;
        std::function<EventSubscription(Event<>&, std::function<void()>)> subscribe;
    };
    const HandlerCase cases[] = {
        {"handler",
         [](Event<>& event, std::function<void()> body) { return event.Subscribe(body); }},
        {"async handler",
         [](Event<>& event, std::function<void()> body) {
             // The body runs before any suspension, so holding it also holds the raising thread,
             // just as in the plain handler case.
             return event.SubscribeAsync([body]() -> Task<> {
                 body();
                 co_return;
             });
         }},
    };
    for (const auto& handler : cases) {
        SCOPED_TRACE(handler.kind);
        Event<> raised;
        Testing::HeldCall call;
        std::atomic<bool> subscriberAlive = true;
        std::atomic<bool> calledAfterItDied = false;
        // Held by pointer so that the remover thread can destroy the subscription while its
        // handler is running.
        auto subscription = std::make_unique<EventSubscription>(handler.subscribe(raised, [&] {
            call.Hold();
            if (!subscriberAlive) calledAfterItDied = true;
        }));
        std::thread raiser([&] { raised.Raise(); });
        const bool early = call.RemovalReturnsDuringTheCall([&] {
            subscription.reset();
            // Set only once the unsubscribe has returned, so a handler that sees false was still
            // running after its subscriber was free to go away.
            subscriberAlive = false;
        });
        raiser.join();
        EXPECT_FALSE(early);
        EXPECT_FALSE(calledAfterItDied);
    }
}

TEST(Event, AHandlerMayUnsubscribeItself) {
    Event<> raised;
    EventSubscription subscription;
    int calls = 0;
    // The handler captures the variable, not its value, so by the first Raise it refers to the
    // live subscription. Reset must not wait for the handler that is calling it.
    subscription = raised.Subscribe([&] {
        ++calls;
        subscription.Reset();
    });
    raised.Raise();
    raised.Raise();
    EXPECT_EQ(calls, 1);
}
