/*
 * Tests the Task coroutine type together with completion sources, combinators, the thread pool and
 * Lazy. Coroutines run at once up to their first unfinished await, and a TaskCompletionSource acts
 * as the gate that decides when and on which thread they go on. A RunLoopDispatcher current at the
 * await takes the resumption back to its own thread unless ConfigureAwait(false) is used. The last
 * two Task and ThreadPool tests count copies to show when an awaited result is moved out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/tasks/Lazy.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/Task.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "runtime/tasks/ThreadPool.h"

using namespace Velmora::Runtime;

namespace {

// The gate is a by-value parameter and so lives in the coroutine frame, but log is only a
// reference and must outlive the task.
Task<int> AddAfter(Task<int> gate, int amount, std::vector<std::string>& log) {
    log.push_back("before await");
    int value = co_await gate;
    log.push_back("after await");
    co_return value + amount;
}

// The exception leaves the body after the suspension, when the original caller is no longer on the
// stack, so it has to be stored in the task.
Task<> Fail(Task<> gate) {
    co_await gate;
    throw std::runtime_error("boom");
}

Task<std::thread::id> ThreadAfter(Task<> gate) {
    co_await gate;
    co_return std::this_thread::get_id();
}

// Counts the copies made of it; moves are free.
struct Counted {
    // A pointer, so that the copies of one value all add to the same counter, which the test owns.
    int* Copies;
    std::string Text;
    Counted(int* copies, std::string text) : Copies(copies), Text(std::move(text)) {}
    Counted(const Counted& other) : Copies(other.Copies), Text(other.Text) { ++*Copies; }
    Counted(Counted&&) noexcept = default;
    // Deleted so that no copy can slip past the counter: copying is possible only through the
    // constructor that counts.
    Counted& operator=(const Counted&) = delete;
    Counted& operator=(Counted&&) noexcept = default;
};

Task<Counted> ProduceAfter(Task<> gate, int* copies) {
    co_await gate;
    co_return Counted(copies, "made");
}

}  // namespace

// The log shows where control stops: "before await" is written during the call, the rest waits for
// the gate, and 41 + 1 gives 42.
TEST(Task, RunsEagerlyUntilItsFirstSuspension) {
    RunLoopDispatcher dispatcher;
    TaskCompletionSource<int> gate;
    std::vector<std::string> log;
    Task<int> task = AddAfter(gate.Task(), 1, log);
    EXPECT_EQ(log, std::vector<std::string>{"before await"});
    EXPECT_FALSE(task.IsCompleted());

    gate.SetResult(41);
    EXPECT_EQ(dispatcher.RunUntilComplete(task), 42);
    EXPECT_EQ(log.back(), "after await");
}

TEST(Task, AwaitingACompletedTaskDoesNotSuspend) {
    std::vector<std::string> log;
    // No dispatcher is needed because the coroutine runs straight through: 1 + 2 is ready when the
    // call returns.
    Task<int> task = AddAfter(Task<int>::FromResult(1), 2, log);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 3);
}

TEST(Task, ExceptionIsStoredAndRethrownAtEveryAwait) {
    RunLoopDispatcher dispatcher;
    TaskCompletionSource<> gate;
    Task<> failing = Fail(gate.Task());
    gate.SetResult();
    // The loop has not been run. The gate is set on the dispatcher's own thread, so the coroutine
    // resumes and fails inside SetResult.
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_FALSE(failing.IsCanceled());
    // Takes the task by value, so both calls below await the same stored failure through their own
    // handle. The second call shows that rethrowing does not use the exception up.
    auto awaitIt = [](Task<> t) -> Task<std::string> {
        try {
            co_await t;
        } catch (const std::runtime_error& e) {
            co_return e.what();
        }
        co_return "";
    };
    EXPECT_EQ(dispatcher.RunUntilComplete(awaitIt(failing)), "boom");
    EXPECT_EQ(dispatcher.RunUntilComplete(awaitIt(failing)), "boom");
    EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST(Task, SeveralAwaitersAllReceiveTheResult) {
    RunLoopDispatcher dispatcher;
    TaskCompletionSource<std::string> source;
    // The co_await binds tighter than the plus, so the "!" is added to the awaited string and not
    // to the task.
    auto read = [](Task<std::string> t) -> Task<std::string> { co_return co_await t + "!"; };
    std::vector<Task<std::string>> readers;
    for (int i = 0; i < 3; ++i) readers.push_back(read(source.Task()));
    source.SetResult("done");
    for (auto& reader : readers) EXPECT_EQ(dispatcher.RunUntilComplete(reader), "done!");
}

TEST(Task, ResumesOnTheDispatcherCurrentAtTheAwait) {
    RunLoopDispatcher dispatcher;
    TaskCompletionSource<> gate;
    // The await happens inside this call, while the dispatcher is current on this thread, and that
    // fixes where the coroutine resumes.
    Task<std::thread::id> task = ThreadAfter(gate.Task());
    std::thread other([&] { gate.SetResult(); });
    other.join();
    // The other thread has already finished, so the continuation can only run here, from the
    // dispatcher's loop.
    EXPECT_EQ(dispatcher.RunUntilComplete(task), std::this_thread::get_id());
}

TEST(Task, WithoutADispatcherResumesWhereTheTaskCompletes) {
    std::thread::id resumedOn;
    std::thread::id completedOn;
    // The await is made on a new thread, which has no dispatcher of its own.
    std::thread worker([&] {
        TaskCompletionSource<> gate;
        Task<std::thread::id> task = ThreadAfter(gate.Task());
        std::thread completer([&] {
            completedOn = std::this_thread::get_id();
            gate.SetResult();
        });
        completer.join();
        // The coroutine resumed inside SetResult, so once the completer is joined the result is
        // there to read.
        resumedOn = task.Result();
    });
    worker.join();
    EXPECT_EQ(resumedOn, completedOn);
}

TEST(Task, ConfigureAwaitFalseResumesOnTheCompletingThread) {
    RunLoopDispatcher dispatcher;
    TaskCompletionSource<> gate;
    auto body = [](Task<> g) -> Task<std::thread::id> {
        // Opts out of the dispatcher that is current here, so the rest of the body runs inside
        // SetResult on the other thread.
        co_await g.ConfigureAwait(false);
        co_return std::this_thread::get_id();
    };
    Task<std::thread::id> task = body(gate.Task());
    std::thread::id completer;
    std::thread other([&] {
        completer = std::this_thread::get_id();
        gate.SetResult();
    });
    other.join();
    EXPECT_EQ(dispatcher.RunUntilComplete(task), completer);
}

TEST(Task, DroppingTheHandleDoesNotStopTheWork) {
    RunLoopDispatcher dispatcher;
    TaskCompletionSource<> gate;
    bool finished = false;
    // The flag is passed as a reference parameter and not captured, because a coroutine reaches
    // its captures through the lambda object and not through its own frame.
    auto work = [](Task<> g, bool& done) -> Task<> {
        co_await g;
        done = true;
    };
    { FireAndForget(work(gate.Task(), finished), "test"); }
    gate.SetResult();
    // No handle is left to wait on, so the loop is run until it has nothing more to do.
    dispatcher.RunUntilIdle();
    EXPECT_TRUE(finished);
}

TEST(Task, FireAndForgetReportsFailuresButNotCancellations) {
    std::vector<std::string> reported;
    // The handler is global and captures a local by reference, so it has to be cleared before this
    // test returns.
    SetUnobservedTaskExceptionHandler(
        [&](std::string_view what, std::exception_ptr) { reported.emplace_back(what); });
    FireAndForget(FromException<int>(std::make_exception_ptr(std::runtime_error("x"))), "failing");
    FireAndForget(FromCanceled(), "cancelled");
    SetUnobservedTaskExceptionHandler(nullptr);
    EXPECT_EQ(reported, std::vector<std::string>{"failing"});
}

TEST(TaskCompletionSource, FirstOutcomeWins) {
    // Once an outcome is in place, the Try setters report the clash by returning false, while
    // SetResult throws. The value stays 1 throughout.
    TaskCompletionSource<int> source;
    EXPECT_TRUE(source.TrySetResult(1));
    EXPECT_FALSE(source.TrySetResult(2));
    EXPECT_FALSE(source.TrySetCanceled());
    EXPECT_THROW(source.SetResult(3), std::logic_error);
    EXPECT_EQ(source.Task().Result(), 1);
}

TEST(TaskCompletionSource, AsynchronousContinuationsAreNeverResumedInsideTheSetter) {
    RunLoopDispatcher dispatcher;
    // Passing true asks for asynchronous continuations. Without it, a setter on the dispatcher's
    // thread could resume the waiter before returning, and the flag would already be true.
    TaskCompletionSource<> source(true);
    bool resumed = false;
    auto wait = [](Task<> t, bool& flag) -> Task<> {
        co_await t;
        flag = true;
    };
    Task<> waiter = wait(source.Task(), resumed);
    source.SetResult();
    EXPECT_FALSE(resumed);
    dispatcher.RunUntilComplete(waiter);
    EXPECT_TRUE(resumed);
}

TEST(TaskCombinators, WhenAllWaitsForEveryTaskAndRethrowsTheFirstFailure) {
    RunLoopDispatcher dispatcher;
    TaskCompletionSource<int> a, b;
    Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{a.Task(), b.Task()});
    // The tasks finish in the opposite order to the list, yet the results must come out in list
    // order, as 1 then 2.
    b.SetResult(2);
    EXPECT_FALSE(all.IsCompleted());
    a.SetResult(1);
    EXPECT_EQ(dispatcher.RunUntilComplete(all), (std::vector<int>{1, 2}));

    TaskCompletionSource<> c, d;
    Task<> failing = WhenAll(std::vector<Task<>>{c.Task(), d.Task()});
    c.SetException(std::make_exception_ptr(std::runtime_error("first")));
    // Gives the combined task every chance to finish early. It must stay pending until d
    // completes, even though its failure is already certain.
    dispatcher.RunUntilIdle();
    EXPECT_FALSE(failing.IsCompleted());
    d.SetResult();
    EXPECT_THROW(dispatcher.RunUntilComplete(failing), std::runtime_error);
}

TEST(TaskCombinators, WhenAnyCompletesWithTheFirstTask) {
    RunLoopDispatcher dispatcher;
    TaskCompletionSource<int> slow, fast;
    // The slow source is never completed, so waiting for both would hang. The combined task yields
    // the winning task rather than its value, hence the extra Result call.
    auto any = WhenAny(std::vector<Task<int>>{slow.Task(), fast.Task()});
    fast.SetResult(7);
    EXPECT_EQ(dispatcher.RunUntilComplete(any).Result(), 7);
}

TEST(ThreadPool, RunAsyncResumesTheAwaiterOnItsDispatcher) {
    RunLoopDispatcher dispatcher;
    ThreadPool pool(2);
    auto body = [](ThreadPool& p) -> Task<std::pair<std::thread::id, std::thread::id>> {
        // The lambda reports the pool thread it ran on, while the line after the await reads the
        // thread the coroutine came back to.
        auto worker = co_await p.RunAsync([] { return std::this_thread::get_id(); });
        co_return std::make_pair(worker, std::this_thread::get_id());
    };
    auto [worker, resumed] = dispatcher.RunUntilComplete(body(pool));
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(resumed, std::this_thread::get_id());
}

TEST(ThreadPool, ExceptionsTravelBackToTheAwaiter) {
    RunLoopDispatcher dispatcher;
    ThreadPool pool(1);
    // The explicit int return type is needed: a body that only throws would otherwise be deduced
    // as void and not fit Task<int>.
    Task<int> failing = pool.RunAsync([]() -> int { throw std::invalid_argument("disk"); });
    EXPECT_THROW(dispatcher.RunUntilComplete(failing), std::invalid_argument);
}

TEST(Lazy, CreatesTheValueOnceUnderConcurrentFirstUse) {
    std::atomic<int> creations{0};
    Lazy<int> lazy([&] {
        ++creations;
        // Keeps the first creation in progress long enough for other threads to ask for the value
        // meanwhile. A second creation would raise the counter to 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 5;
    });
    std::vector<std::thread> threads;
    std::atomic<int> sum{0};
    // Eight threads each add the same 5, which gives the 40 checked below.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { sum += lazy.Value(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(sum, 40);
    EXPECT_TRUE(lazy.IsValueCreated());
}

TEST(Task, AnAwaiterGetsTheValueMovedOnlyWhenNothingElseCanReadIt) {
    // Each case awaits a task holding a Counted and reports what the awaiter got; `copies`
    // counts the copies made on the way, `others` checks what other handles still see.
    struct Case {
        const char* Name;
        // The pointer is kept in the values the case creates, so the counter has to outlive the
        // task this returns.
        std::function<Task<std::string>(int* copies)> Await;
        int Copies;
    };
    const std::vector<Case> cases{
        {"a kept task is copied from and still holds its value",
         [](int* copies) -> Task<std::string> {
             auto task = Task<Counted>::FromResult(Counted(copies, "kept"));
             // Awaiting a named task leaves the handle usable, so the value has to be copied out:
             // one copy, and the stored text is intact afterwards.
             const Counted value = co_await task;
             EXPECT_EQ(task.Result().Text, "kept");
             co_return value.Text;
         },
         1},
        {"the only handle given up is moved from",
         [](int* copies) -> Task<std::string> {
             auto task = Task<Counted>::FromResult(Counted(copies, "only"));
             const Counted value = co_await std::move(task);
             // Awaiting the moved handle consumes it, leaving nothing through which the emptied
             // value could be read.
             EXPECT_FALSE(task.IsValid());  // NOLINT(bugprone-use-after-move)
             co_return value.Text;
         },
         0},
        {"one of two handles given up is copied from; the other still reads the value",
         [](int* copies) -> Task<std::string> {
             auto task = Task<Counted>::FromResult(Counted(copies, "shared"));
             // Copying the handle shares the stored value and does not copy the Counted, so the
             // single copy expected here comes from the await.
             const auto other = task;
             const Counted value = co_await std::move(task);
             EXPECT_EQ(other.Result().Text, "shared");
             co_return value.Text;
         },
         1},
        {"a live completion source can still hand the value out, so it is copied",
         [](int* copies) -> Task<std::string> {
             // The source stays in scope across the await and can produce another handle, as the
             // check after the await does.
             TaskCompletionSource<Counted> source;
             auto task = source.Task();
             source.SetResult(Counted(copies, "sourced"));
             const Counted value = co_await std::move(task);
             EXPECT_EQ(source.Task().Result().Text, "sourced");
             co_return value.Text;
         },
         1},
        {"a finished coroutine's result given up is moved: its promise is no reader",
         [](int* copies) -> Task<std::string> {
             // The gate makes the coroutine suspend first, so its result is stored later, when
             // SetResult resumes it, and not during the initial call.
             TaskCompletionSource<> gate;
             auto task = ProduceAfter(gate.Task(), copies);
             gate.SetResult();
             // The move has to survive the ConfigureAwait wrapper too: if the wrapper treated the
             // task as still in use, the count would be 1.
             const Counted value = co_await std::move(task).ConfigureAwait(false);
             co_return value.Text;
         },
         0},
    };
    for (const auto& c : cases) {
        int copies = 0;
        const auto awaited = c.Await(&copies);
        // No loop is run here, so each case must complete within its own call. Stopping matters,
        // as the Result read next needs a finished task.
        ASSERT_TRUE(awaited.IsCompleted()) << c.Name;
        EXPECT_FALSE(awaited.Result().empty()) << c.Name;
        EXPECT_EQ(copies, c.Copies) << c.Name;
    }
}

TEST(ThreadPool, AWorkItemsResultGivenUpByItsAwaiterIsMovedNotCopied) {
    RunLoopDispatcher dispatcher;
    ThreadPool pool(2);
    int copies = 0;
    // Captures are reached through the lambda object, so it must outlive the coroutine. It does,
    // because the loop finishes the task within this scope.
    auto awaitWork = [&]() -> Task<std::string> {
        auto work = pool.RunAsync([&copies] { return Counted(&copies, "pooled"); });
        // The pool's own record of the work item must not count as a reader once the work is done,
        // or this would copy.
        const Counted value = co_await std::move(work);
        co_return value.Text;
    };
    auto kept = [&]() -> Task<std::string> {
        auto work = pool.RunAsync([&copies] { return Counted(&copies, "kept"); });
        const Counted value = co_await work.ConfigureAwait(false);
        // Reads the stored value again after the await. If it had been moved out, the text would
        // normally no longer match and " lost" would make the comparison below fail.
        co_return value.Text + (work.Result().Text == "kept" ? "" : " lost");
    };
    EXPECT_EQ(dispatcher.RunUntilComplete(awaitWork()), "pooled");
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(dispatcher.RunUntilComplete(kept()), "kept");
    // The counter is shared by both runs: the first left it at 0, so the 1 belongs to the kept
    // task alone.
    EXPECT_EQ(copies, 1);
}
