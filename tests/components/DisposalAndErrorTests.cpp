// Disposal order, calls into disposed components, and the one error path.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "components/ComponentBase.h"
#include "components/testing/TestRenderer.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Components {
namespace {

using Runtime::Task;
using Runtime::TaskCompletionSource;
using Testing::TestRenderer;

using Log = std::vector<std::string>;

// Logs its after-render call and both disposal steps under its own name, so one shared log shows
// the order across several components. The log is borrowed through a raw pointer that the hooks
// use unchecked, so it must be set with the parameters and outlive the page.
class Leaf : public ComponentBase {
public:
    Log* Journal = nullptr;
    std::string Name;
    int Renders = 0;
    void Poke() { StateHasChanged(); }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        ++Renders;
        b.Element("i", {}, Name);
    }
    void OnAfterRender(bool) override { Journal->push_back(Name + " after render"); }
    // Overriding both disposal methods shows how they pair up: for one leaf the log has the
    // Dispose entry directly before the DisposeAsync entry.
    void Dispose() override { Journal->push_back(Name + " Dispose"); }
    Task<> DisposeAsync() override {
        Journal->push_back(Name + " DisposeAsync");
        return Runtime::CompletedTask();
    }
};

// Overrides only the synchronous Dispose, so its own removal adds one log entry where a leaf adds
// two.
class Branch : public ComponentBase {
public:
    Log* Journal = nullptr;
    std::string Name;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("div", [&] {
            // Extends the parent's name, so a branch called "branch" gets the leaves "branch/a"
            // and "branch/b", in that order.
            for (const char* suffix : {"/a", "/b"}) {
                b.Component<Leaf>([&](Leaf& leaf) {
                    leaf.Journal = Journal;
                    leaf.Name = Name + suffix;
                });
            }
        });
    }
    void OnAfterRender(bool) override { Journal->push_back(Name + " after render"); }
    void Dispose() override { Journal->push_back(Name + " Dispose"); }
};

// Places a removable branch before a leaf that stays, so one parameter change removes a whole
// subtree while its sibling and parent still render. It logs no disposal of its own.
class Tree : public ComponentBase {
public:
    Log* Journal = nullptr;
    bool ShowBranch = true;
    // Shares ownership of the leaf, so the object can still be called after the page has removed
    // and disposed it.
    std::shared_ptr<Leaf> Kept;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        if (ShowBranch) {
            b.Component<Branch>([&](Branch& branch) {
                branch.Journal = Journal;
                branch.Name = "branch";
            });
        }
        // Sits outside the condition, so the leaf is declared in each render. Dropping the branch
        // in front of it must not replace it, and the expected log shows this by having no "kept
        // Dispose" entry.
        Kept = b.Component<Leaf>([&](Leaf& leaf) {
            leaf.Journal = Journal;
            leaf.Name = "kept";
        });
    }
    void OnAfterRender(bool) override { Journal->push_back("tree after render"); }
};

TEST(Disposal, RemovedComponentsAreDisposedChildrenFirstBeforeTheBatchsAfterRenderHooks) {
    Log log;  // outlives the page, whose disposal still writes to it
    TestRenderer page;
    auto tree = page.Render<Tree>([&](Tree& t) { t.Journal = &log; });
    // Drops the entries of the first render, so the comparison below covers only the batch that
    // removes the branch.
    log.clear();
    page.SetParameters(tree, [](Tree& t) { t.ShowBranch = false; });
    // Each leaf finishes both of its disposal steps before the next leaf starts, and the branch
    // follows its leaves. The after-render hooks come last, child before parent, so a hook already
    // sees the removed components disposed.
    EXPECT_EQ(log, (Log{"branch/a Dispose", "branch/a DisposeAsync", "branch/b Dispose",
                        "branch/b DisposeAsync", "branch Dispose", "kept after render",
                        "tree after render"}));
    EXPECT_EQ(page.Html(), "<i>kept</i>");
}

TEST(Disposal, CallsIntoADisposedComponentDoNothing) {
    Log log;  // outlives the page, whose disposal still writes to it
    TestRenderer page;
    auto tree = page.Render<Tree>([&](Tree& t) { t.Journal = &log; });
    // Taken before the removal, so the calls below reach a live C++ object whose component life
    // has ended.
    auto leaf = tree->Kept;
    page.Remove(*tree);
    EXPECT_TRUE(leaf->IsDisposed());
    EXPECT_EQ(page.Html(), "");

    // The count so far is the baseline: a poke that still caused a render would raise it.
    int renders = leaf->Renders;
    bool ran = false;
    leaf->Poke();
    auto invoked = leaf->InvokeAsync([&] { ran = true; });
    // Gives any work queued by the two calls its chance to run. Without this, the checks below
    // could pass merely because nothing had been processed yet.
    page.RunUntilIdle();
    // The task completes although its function is skipped, so a caller awaiting it would not hang
    // on a component that is gone.
    EXPECT_TRUE(invoked.IsCompleted());
    EXPECT_FALSE(ran);
    EXPECT_EQ(leaf->Renders, renders);
    EXPECT_TRUE(page.Errors().empty());
}

TEST(Disposal, StateHasChangedFromAnotherThreadWhileTheComponentIsRemovedOnlyPosts) {
    Log log;
    TestRenderer page;
    auto tree = page.Render<Tree>([&](Tree& t) { t.Journal = &log; });
    auto leaf = tree->Kept;
    // Written by the test thread and read by the poking thread, hence atomic.
    std::atomic<bool> removed = false;
    std::thread poker([&] {
        // Races the removal below: under ThreadSanitizer a read of the component's state here
        // is reported. The pokes are bounded: the removal runs the page until it is idle, which
        // a thread posting without end could keep from ever happening on a loaded machine.
        for (int pokes = 0; pokes < 10000 && !removed; ++pokes) leaf->Poke();
        // When the loop ended because the flag was set, this call certainly comes after the
        // removal, so the disposed case is covered as well as the race.
        leaf->Poke();
    });
    page.Remove(*tree);
    // Set only after Remove has returned, so a thread that sees true knows the removal is over.
    removed = true;
    // Join before the last run: everything the thread posted is then queued and gets processed,
    // and the thread no longer uses the locals it captured by reference.
    poker.join();
    page.RunUntilIdle();
    EXPECT_TRUE(leaf->IsDisposed());
    EXPECT_TRUE(page.Errors().empty());
}

// Awaits a gate; clears `FrameAlive` when its coroutine frame is destroyed.
class Waiting : public ComponentBase {
public:
    Task<> Gate;
    std::shared_ptr<bool> FrameAlive;

protected:
    Task<> OnInitializedAsync() override {
        // A shared_ptr calls its deleter even when it holds null, so this local works as a scope
        // guard inside the coroutine frame. The deleter owns a copy of the flag pointer and needs
        // nothing from the component. It runs when the coroutine ends or when its suspended frame
        // is destroyed.
        std::shared_ptr<void> clearOnExit(nullptr, [alive = FrameAlive](void*) { *alive = false; });
        co_await Gate;
    }
};

TEST(Disposal, DestroyingTheTestRendererFinishesContinuationsQueuedOnIt) {
    // Shared with the coroutine frame, so the flag can still be read after the page and its
    // component are gone.
    auto frameAlive = std::make_shared<bool>(true);
    TaskCompletionSource<> gate;
    {
        // The inner scope ends the page's life before the final check, while the gate and the flag
        // live on.
        TestRenderer page;
        page.Render<Waiting>([&](Waiting& w) {
            w.Gate = gate.Task();
            w.FrameAlive = frameAlive;
        });
        // Completed on another thread: the continuation is queued on the page's dispatcher.
        std::thread([gate]() mutable { gate.SetResult(); }).join();
        // The gate is complete, but nothing has run the dispatcher since, so the coroutine is
        // still suspended and its guard has not fired.
        EXPECT_TRUE(*frameAlive);
    }
    // Holds only if destroying the page resumed or destroyed the waiting coroutine. A continuation
    // left in the queue would keep the frame, and the flag would stay true.
    EXPECT_FALSE(*frameAlive);
}

// Coroutines of a component that the lifecycle does not await: each waits for the test's gate
// and then touches the component.
class Worker : public ComponentBase {
public:
    // Held by shared pointer so a test can keep the gate and open it after giving up its reference
    // to the component.
    std::shared_ptr<TaskCompletionSource<>> Gate = std::make_shared<TaskCompletionSource<>>();
    int Resumed = 0;

    // A member coroutine keeps only a plain `this` in its frame. The increment after the await
    // therefore needs whoever started the work to keep the component alive until then.
    Task<> WaitAsync() {
        co_await Gate->Task();
        ++Resumed;
    }
    Task<> FailAsync() {
        co_await Gate->Task();
        // Counted before the throw, which lets a test tell a failure after resumption from work
        // that never resumed.
        ++Resumed;
        throw std::runtime_error("detached work failed");
    }
};

// Work started outside the lifecycle (InvokeAsync, RunDetached) keeps a removed component until
// it ends; the page dropping the component meanwhile leaves the work a live object.
TEST(ComponentCoroutines, WorkStartedOutsideTheLifecycleKeepsItsRemovedComponentUntilItEnds) {
    // Both starters capture the worker by plain reference and keep no task, so nothing in the
    // lambdas themselves prolongs its life.
    const std::pair<const char*, std::function<void(Worker&)>> starts[] = {
        {"InvokeAsync", [](Worker& w) { (void)w.InvokeAsync([&w] { return w.WaitAsync(); }); }},
        {"RunDetached", [](Worker& w) { w.RunDetached([&w] { return w.WaitAsync(); }, "wait"); }},
    };
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        TestRenderer page;
        auto worker = page.Render<Worker>();
        // Copied out now because the worker pointer is reset before the gate is opened.
        auto gate = worker->Gate;
        start(*worker);
        page.Remove(*worker);
        std::weak_ptr<Worker> weak = worker;
        // Gives up the test's own reference. With the page's reference dropped by Remove, the
        // pending work is what can still hold the worker.
        worker.reset();
        // Must hold before the gate opens: resuming the coroutine on a destroyed worker would
        // write to freed memory, so the test stops here on failure.
        ASSERT_FALSE(weak.expired());
        gate->SetResult();
        page.RunUntilIdle();
        // Checks the other half of the rule: once the coroutine has ended, its hold on the
        // component is released and not leaked.
        EXPECT_TRUE(weak.expired());
        EXPECT_TRUE(page.Errors().empty());
    }
}

TEST(ComponentCoroutines, RunDetachedReportsAFailureAsUnobservedWorkOfItsName) {
    std::vector<std::string> reported;
    // The handler writes to a local vector by reference, so it has to be taken out again before
    // this function returns.
    Runtime::SetUnobservedTaskExceptionHandler(
        [&](std::string_view what, std::exception_ptr) { reported.emplace_back(what); });
    TestRenderer page;
    auto worker = page.Render<Worker>();
    // The init-capture makes the lambda an owner of the worker. The second argument is the name
    // expected in the report.
    worker->RunDetached([w = worker] { return w->FailAsync(); }, "failing work");
    worker->Gate->SetResult();
    page.RunUntilIdle();
    Runtime::SetUnobservedTaskExceptionHandler(nullptr);
    // Shows that the work got past its gate, so the report comes from the throw after the await.
    EXPECT_EQ(worker->Resumed, 1);
    EXPECT_EQ(reported, std::vector<std::string>{"failing work"});
}

#ifdef VELMORA_CHECK_COMPONENT_COROUTINES
// A coroutine of a component let go while it still runs fails the test run (here the handler
// records it instead); awaited, detached or finished work is fine.
TEST(ComponentCoroutines, LettingACoroutineOfAComponentGoWhileItRunsIsReported) {
    // Finished opens the gate before the start, so the coroutine has nothing to wait for.
    // FireAndForget appears with both values: the same call is reported when the work is pending
    // and accepted when it is done.
    const struct {
        const char* Name;
        bool Finished;
        std::function<void(Worker&)> Start;
        bool Reported;
    } cases[] = {
        {"FireAndForget", false,
         [](Worker& w) { Runtime::FireAndForget(w.WaitAsync(), "forgotten"); }, true},
        {"dropped", false, [](Worker& w) { (void)w.WaitAsync(); }, true},
        {"FireAndForget, finished", true,
         [](Worker& w) { Runtime::FireAndForget(w.WaitAsync(), "done"); }, false},
        {"InvokeAsync", false,
         [](Worker& w) { (void)w.InvokeAsync([&w] { return w.WaitAsync(); }); }, false},
        {"RunDetached", false,
         [](Worker& w) { w.RunDetached([&w] { return w.WaitAsync(); }, "detached"); }, false},
    };
    // Records what is reported while it lives, then puts the default back.
    struct Recording {
        std::vector<std::string> Lost;
        Recording() {
            Runtime::SetLostTaskHandler(
                [this](std::string_view owner) { Lost.emplace_back(owner); });
        }
        // Runs on every way out of the loop body, including the early return of a failed ASSERT,
        // so the handler never outlives the vector it writes to.
        ~Recording() { Runtime::SetLostTaskHandler(nullptr); }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared outside the page's block, so reports raised while the page is being destroyed
        // are recorded too.
        Recording recording;
        const auto& lost = recording.Lost;
        {
            TestRenderer page;
            auto worker = page.Render<Worker>();
            if (c.Finished) worker->Gate->TrySetResult();
            c.Start(*worker);
            // Uses the Try form because the gate is already complete in the finished case. In the
            // others it lets pending work end before the page goes.
            worker->Gate->TrySetResult();
            page.RunUntilIdle();
        }
        if (c.Reported) {
            ASSERT_EQ(lost.size(), 1u);
            // Looks for the type name as a part of the reported owner, so the test does not depend
            // on how the full name is spelled.
            EXPECT_NE(lost[0].find("Worker"), std::string::npos) << lost[0];
        } else {
            EXPECT_TRUE(lost.empty());
        }
    }
}
#endif

// A button whose handler removes itself, and a callback held after its receiver is gone.
class Toggle : public ComponentBase {
public:
    bool Shown = true;
    int Clicks = 0;
    EventCallback<> Held;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        if (Shown) {
            b.Element("button", [&] { b.OnClick([this] { ++Clicks; }); });
        }
    }
};

class ToggleHost : public ComponentBase {
public:
    bool ShowToggle = true;
    std::shared_ptr<Toggle> Child;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        // Assigned only while the toggle is shown. After it is hidden, Child still points to the
        // removed instance and keeps it alive.
        if (ShowToggle) Child = b.Component<Toggle>();
    }
};

TEST(Disposal, EventsForRemovedElementsAndCallbacksOfDisposedComponentsAreIgnored) {
    TestRenderer page;
    auto host = page.Render<ToggleHost>();
    auto toggle = host->Child;
    // The id has to be read while the button exists, since the event below is sent after its
    // removal.
    std::uint64_t handler = page.Find("button").FindHandler("click")->Id;
    // Builds the message by hand as the page would send it. With handler id 5 it reads
    // {"k":"event","h":5,"t":"click","a":{}}.
    std::string staleEvent =
        R"({"k":"event","h":)" + std::to_string(handler) + R"(,"t":"click","a":{}})";
    // The receiver is held weakly, but the test's own pointer keeps the toggle alive. A callback
    // that ran by mistake would thus show up in Clicks instead of touching freed memory.
    auto callback = EventCallback<>(std::weak_ptr<IHandleEvent>(toggle), [&] { ++toggle->Clicks; });
    page.SetParameters(host, [](ToggleHost& h) { h.ShowToggle = false; });

    page.Page().SendToRenderer(staleEvent);  // crossed the batch that removed the button
    auto invoked = callback.InvokeAsync();
    page.RunUntilIdle();
    EXPECT_TRUE(invoked.IsCompleted());
    // The button's handler and the callback raise the same counter, so one zero proves that both
    // routes were ignored.
    EXPECT_EQ(toggle->Clicks, 0);
    EXPECT_TRUE(page.Errors().empty());
}

// Throws from the step named in Failing.
class Faulty : public ComponentBase {
public:
    std::string Failing;
    TaskCompletionSource<>* Gate = nullptr;
    bool Removed = false;

    // The step name is both the switch and the message: with Failing set to "Dispose", only
    // Fail("Dispose") throws, with the text "Dispose failed".
    void Fail(const std::string& step) {
        if (Failing == step) throw std::runtime_error(step + " failed");
    }

protected:
    void OnInitialized() override { Fail("OnInitialized"); }
    Task<> OnInitializedAsync() override {
        if (Failing == "OnInitializedAsync") {
            // Suspends first, so the failure arrives in a continuation after the first render and
            // not during the initial call.
            co_await Gate->Task();
            Fail("OnInitializedAsync");
        }
    }
    void OnParametersSet() override { Fail("OnParametersSet"); }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        Fail("BuildRenderTree");
        b.Element("button", {{"id", "sync"}}, [&] { b.OnClick([this] { Fail("click"); }); });
        b.Element("button", {{"id", "async"}}, [&] {
            // Being a coroutine, this handler fails only after the gate opens, when the click call
            // itself has long returned.
            b.OnClick([this]() -> Task<> {
                co_await Gate->Task();
                Fail("async click");
            });
        });
    }
    Task<> OnAfterRenderAsync(bool) override {
        Fail("OnAfterRenderAsync");
        // Makes the method a coroutine, so the exception above passes through its promise and not
        // straight out of the call.
        co_return;
    }
    void Dispose() override { Fail("Dispose"); }
};

// Hosts the faulty component next to a button of its own. The button's text is its click count, so
// seeing it change proves that events and renders still work after the failure.
class Survivor : public ComponentBase {
public:
    std::string Failing;
    TaskCompletionSource<>* Gate = nullptr;
    bool ShowFaulty = true;
    int Clicks = 0;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        if (ShowFaulty) {
            b.Component<Faulty>([&](Faulty& f) {
                f.Failing = Failing;
                f.Gate = Gate;
            });
        }
        b.Element("button", {{"id", "healthy"}}, [&] {
            b.OnClick([this] { ++Clicks; });
            b.Text(std::to_string(Clicks));
        });
    }
};

TEST(ErrorPath, EveryFailureIsReportedOnceAndTheRendererGoesOn) {
    struct Case {
        const char* Step;
        std::function<void(TestRenderer&, const std::shared_ptr<Survivor>&)> Trigger;
        const char* Source;
    };
    // Used for the steps that already fail during the first render or its after-render hooks and
    // need no further push.
    auto nothing = [](TestRenderer&, const std::shared_ptr<Survivor>&) {};
    auto openGate = [](TestRenderer& page, const std::shared_ptr<Survivor>& s) {
        s->Gate->SetResult();
        page.RunUntilIdle();
    };
    // Source names where the error was caught, not the failing step: both click cases expect the
    // same "event handler (click)", and only the message tells them apart.
    const Case cases[] = {
        {"OnInitialized", nothing, "OnInitialized"},
        {"OnInitializedAsync", openGate, "OnInitializedAsync"},
        {"OnParametersSet", nothing, "OnParametersSet"},
        {"BuildRenderTree", nothing, "BuildRenderTree"},
        {"OnAfterRenderAsync", nothing, "OnAfterRenderAsync"},
        {"click", [](TestRenderer& page, const auto&) { page.Click(page.Find("#sync")); },
         "event handler (click)"},
        {"async click",
         [&](TestRenderer& page, const std::shared_ptr<Survivor>& s) {
             // Click before opening the gate, so that the handler is suspended when the gate
             // completes and fails in its continuation.
             page.Click(page.Find("#async"));
             openGate(page, s);
         },
         "event handler (click)"},
        {"Dispose",
         [](TestRenderer& page, const std::shared_ptr<Survivor>& s) {
             // Leaving the faulty component out of the next render makes the renderer dispose it,
             // which is when it throws.
             page.SetParameters(s, [](Survivor& survivor) { survivor.ShowFaulty = false; });
         },
         "Dispose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Step);
        // A new page for each case, so the error list starts empty and the count of one belongs to
        // this step.
        TestRenderer page;
        TaskCompletionSource<> gate;
        auto survivor = page.Render<Survivor>([&](Survivor& s) {
            s.Failing = c.Step;
            s.Gate = &gate;
        });
        c.Trigger(page, survivor);
        // Stops the test on a mismatch, because the checks below read element 0.
        ASSERT_EQ(page.Errors().size(), 1u);
        EXPECT_EQ(page.Errors()[0].Source, c.Source);
        EXPECT_EQ(page.Errors()[0].Message, std::string(c.Step) + " failed");
        // The error names the component that threw, not the parent that hosts it.
        EXPECT_NE(page.Errors()[0].ComponentType.find("Faulty"), std::string::npos);
        EXPECT_TRUE(page.Page().ErrorBannerShown());

        page.Click(page.Find("#healthy"));
        EXPECT_EQ(page.Find("#healthy").TextContent(), "1");
    }
}

TEST(ErrorPath, ABatchThePageCannotApplyIsReported) {
    TestRenderer page;
    page.Render<Leaf>([](Leaf& leaf) {
        // Static, so it outlives the page: the leaf still writes its disposal entries when the
        // page is destroyed at the end of the test.
        static Log log;
        leaf.Journal = &log;
        leaf.Name = "leaf";
    });
    // Plays a page that answers batch 1 with an error in its acknowledgement. The error text is
    // expected back unchanged as the message.
    page.Page().SendToRenderer(R"({"k":"ack","id":1,"error":"node 9 does not exist"})");
    ASSERT_EQ(page.Errors().size(), 1u);
    EXPECT_EQ(page.Errors()[0].Source, "applying a render batch");
    EXPECT_EQ(page.Errors()[0].Message, "node 9 does not exist");
}

}  // namespace
}  // namespace Velmora::Components
