// Lifecycle order, renders at suspension and completion, coalescing, after-render timing.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "components/ComponentBase.h"
#include "components/testing/TestRenderer.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Components {
namespace {

using Runtime::Task;
using Runtime::TaskCompletionSource;
using Testing::TestRenderer;

using Log = std::vector<std::string>;

// Records its lifecycle; optional tasks let a test hold its async steps open.
class Recorder : public ComponentBase {
public:
    // Used unchecked by each hook, so it must be set with the first parameters.
    Log* Journal = nullptr;
    std::string Name = "recorder";
    std::string Label = "initial";
    TaskCompletionSource<>* InitializeGate = nullptr;
    TaskCompletionSource<>* ParametersGate = nullptr;
    std::vector<Recorder*>* Children = nullptr;  // rendered as child recorders when set
    // Not passed on to the children, whose count stays 0. The recursion therefore ends one level
    // down.
    int ChildCount = 0;

    // The name prefix keeps components apart in a shared log, as in "parent/0.OnInitialized".
    void Record(const std::string& entry) { Journal->push_back(Name + "." + entry); }

protected:
    void OnInitialized() override { Record("OnInitialized"); }
    // Without a gate the coroutine runs to its end without suspending, so the parameter steps
    // follow with no render in between.
    Task<> OnInitializedAsync() override {
        Record("OnInitializedAsync");
        if (InitializeGate) {
            co_await InitializeGate->Task();
            // Changes the label without asking for a render. The new text reaches the page only
            // because the lifecycle renders when initialization ends.
            Label = "loaded";
            Record("OnInitializedAsync done");
        }
    }
    void OnParametersSet() override { Record("OnParametersSet"); }
    Task<> OnParametersSetAsync() override {
        Record("OnParametersSetAsync");
        if (ParametersGate) {
            co_await ParametersGate->Task();
            Label = "parameters done";
        }
    }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        // Logs the label as it is at this moment, which tells the render at suspension ("Render
        // initial") from the one after loading ("Render loaded").
        Record("Render " + Label);
        b.Element("p", {{"class", Name}}, Label);
        for (int i = 0; i < ChildCount; ++i) {
            // The children get no gates, so their async steps finish at once even where the
            // parent's are held open.
            b.Component<Recorder>([&](Recorder& child) {
                child.Journal = Journal;
                child.Name = Name + "/" + std::to_string(i);
            });
        }
    }
    void OnAfterRender(bool firstRender) override {
        Record(std::string("OnAfterRender ") + (firstRender ? "first" : "later"));
    }
    Task<> OnAfterRenderAsync(bool firstRender) override {
        Record(std::string("OnAfterRenderAsync ") + (firstRender ? "first" : "later"));
        return Runtime::CompletedTask();
    }
};

TEST(ComponentLifecycle, FirstRenderRunsTheMethodsInOrder) {
    Log log;  // outlives the page, whose disposal still writes to it
    TestRenderer page;
    page.Render<Recorder>([&](Recorder& r) { r.Journal = &log; });
    // With no gate set, each async step completes immediately, so the whole sequence needs a
    // single render, placed after the parameter steps.
    EXPECT_EQ(log, (Log{"recorder.OnInitialized", "recorder.OnInitializedAsync",
                        "recorder.OnParametersSet", "recorder.OnParametersSetAsync",
                        "recorder.Render initial", "recorder.OnAfterRender first",
                        "recorder.OnAfterRenderAsync first"}));
    EXPECT_EQ(page.Html(), R"(<p class="recorder">initial</p>)");
}

TEST(ComponentLifecycle, RendersAtFirstSuspensionOfInitializationAndAgainAtItsEnd) {
    Log log;  // outlives the page, whose disposal still writes to it
    TestRenderer page;
    TaskCompletionSource<> gate;
    auto component = page.Render<Recorder>([&](Recorder& r) {
        r.Journal = &log;
        r.InitializeGate = &gate;
    });
    // Visible between the awaits: the initial state, rendered once, parameters not yet set.
    EXPECT_EQ(page.Find("p").TextContent(), "initial");
    // Checked before the gate opens: the suspension itself caused this render, and the
    // after-render hooks already count it as the first.
    EXPECT_EQ(page.RenderCount(*component), 1);
    EXPECT_EQ(log, (Log{"recorder.OnInitialized", "recorder.OnInitializedAsync",
                        "recorder.Render initial", "recorder.OnAfterRender first",
                        "recorder.OnAfterRenderAsync first"}));

    // Splits the log at the suspension, so the second comparison holds only what completing the
    // gate sets off.
    log.clear();
    gate.SetResult();
    page.RunUntilIdle();
    EXPECT_EQ(page.Find("p").TextContent(), "loaded");
    EXPECT_EQ(page.RenderCount(*component), 2);
    // The parameter steps were held back until initialization had ended. They share one render
    // with the loaded label, so the total is two and not three.
    EXPECT_EQ(log, (Log{"recorder.OnInitializedAsync done", "recorder.OnParametersSet",
                        "recorder.OnParametersSetAsync", "recorder.Render loaded",
                        "recorder.OnAfterRender later", "recorder.OnAfterRenderAsync later"}));
}

TEST(ComponentLifecycle, RendersAfterParametersSetAndAgainWhenItsTaskCompletes) {
    Log log;  // outlives the page, whose disposal still writes to it
    TestRenderer page;
    TaskCompletionSource<> gate;
    auto component = page.Render<Recorder>([&](Recorder& r) {
        r.Journal = &log;
        r.ParametersGate = &gate;
    });
    EXPECT_EQ(page.Find("p").TextContent(), "initial");
    // The render does not wait for the parameter task: it shows the old label while the gate is
    // still closed.
    EXPECT_EQ(page.RenderCount(*component), 1);
    gate.SetResult();
    page.RunUntilIdle();
    EXPECT_EQ(page.Find("p").TextContent(), "parameters done");
    // One render while the task was pending and one on its completion, though the component never
    // calls StateHasChanged.
    EXPECT_EQ(page.RenderCount(*component), 2);
}

TEST(ComponentLifecycle, AfterRenderWaitsForThePageToAcknowledgeTheBatch) {
    Log log;  // outlives the page, whose disposal still writes to it
    TestRenderer page;
    // Must come before the first render, or that batch would be acknowledged automatically and
    // there would be nothing to hold back.
    page.Page().SetManualAcknowledgement(true);
    page.Render<Recorder>([&](Recorder& r) { r.Journal = &log; });
    // The page has already applied the batch, so what is still missing is the acknowledgement, not
    // the content.
    EXPECT_EQ(page.Html(), R"(<p class="recorder">initial</p>)");
    // Counts one entry instead of comparing the whole log, since the earlier lifecycle steps are
    // already in it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "recorder.OnAfterRender first"), 0);
    EXPECT_EQ(page.GetRenderer().UnacknowledgedBatchCount(), 1u);

    page.Page().AcknowledgePending();
    // Acknowledging is enough to run both hooks, with no further call to run the page. The async
    // hook is the later of the two.
    EXPECT_EQ(log.back(), "recorder.OnAfterRenderAsync first");
    EXPECT_EQ(page.GetRenderer().UnacknowledgedBatchCount(), 0u);
}

TEST(ComponentLifecycle, ChildrenInitialiseAfterTheParentRendersAndFinishAfterRenderFirst) {
    Log log;  // outlives the page, whose disposal still writes to it
    TestRenderer page;
    page.Render<Recorder>([&](Recorder& r) {
        r.Journal = &log;
        r.Name = "parent";
        r.ChildCount = 2;
    });
    // The steps go level by level: both children are initialized before either renders. The
    // after-render hooks go the other way, children first, so a parent's hook can count on its
    // children having finished theirs.
    Log expected{"parent.OnInitialized",
                 "parent.OnInitializedAsync",
                 "parent.OnParametersSet",
                 "parent.OnParametersSetAsync",
                 "parent.Render initial",
                 "parent/0.OnInitialized",
                 "parent/0.OnInitializedAsync",
                 "parent/0.OnParametersSet",
                 "parent/0.OnParametersSetAsync",
                 "parent/1.OnInitialized",
                 "parent/1.OnInitializedAsync",
                 "parent/1.OnParametersSet",
                 "parent/1.OnParametersSetAsync",
                 "parent/0.Render initial",
                 "parent/1.Render initial",
                 "parent/0.OnAfterRender first",
                 "parent/0.OnAfterRenderAsync first",
                 "parent/1.OnAfterRender first",
                 "parent/1.OnAfterRenderAsync first",
                 "parent.OnAfterRender first",
                 "parent.OnAfterRenderAsync first"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(
        page.Html(),
        R"(<p class="parent">initial</p><p class="parent/0">initial</p><p class="parent/1">initial</p>)");
}

// A counter whose handlers exercise coalescing and async handlers.
class Counter : public ComponentBase {
public:
    int Count = 0;
    // Pairs the change with a render request, for callers outside an event handler, where no
    // render follows by itself.
    void Set(int value) {
        Count = value;
        StateHasChanged();
    }
    TaskCompletionSource<>* Gate = nullptr;
    bool Frozen = false;  // ShouldRender answers false

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("span", {{"id", "count"}}, std::to_string(Count));
        b.Element("button", {{"id", "three"}}, [&] {
            // Asks for a render three times within one synchronous handler, so a renderer that did
            // not merge requests would render three times.
            b.OnClick([this] {
                for (int i = 0; i < 3; ++i) {
                    ++Count;
                    StateHasChanged();
                }
            });
        });
        b.Element("button", {{"id", "slow"}}, [&] {
            b.OnClick([this]() -> Task<> {
                ++Count;
                co_await Gate->Task();
                // No render request follows, so the value 100 can appear only through the render
                // that comes when the handler's task completes.
                Count = 100;
            });
        });
    }
    bool ShouldRender() override { return !Frozen; }
};

TEST(ComponentLifecycle, StateChangesInOneHandlerAreCoalescedIntoOneRender) {
    TestRenderer page;
    auto counter = page.Render<Counter>();
    page.Click(page.Find("#three"));
    EXPECT_EQ(page.Find("#count").TextContent(), "3");
    // One first render plus one for the click: the three requests and the handler's own render
    // fall together.
    EXPECT_EQ(page.RenderCount(*counter), 2);
}

TEST(ComponentLifecycle, AsyncHandlerRendersAfterItsSynchronousPartAndAgainAtCompletion) {
    TestRenderer page;
    TaskCompletionSource<> gate;
    auto counter = page.Render<Counter>([&](Counter& c) { c.Gate = &gate; });
    page.Click(page.Find("#slow"));
    EXPECT_EQ(page.Find("#count").TextContent(), "1");
    // The handler is still suspended here. This second render shows the count of 1 from before its
    // await.
    EXPECT_EQ(page.RenderCount(*counter), 2);
    gate.SetResult();
    page.RunUntilIdle();
    EXPECT_EQ(page.Find("#count").TextContent(), "100");
    EXPECT_EQ(page.RenderCount(*counter), 3);
}

TEST(ComponentLifecycle, ShouldRenderFalseSkipsRendersAfterTheFirst) {
    TestRenderer page;
    // Frozen from the start, yet the first render happens, because ShouldRender has a say only in
    // later ones.
    auto counter = page.Render<Counter>([](Counter& c) { c.Frozen = true; });
    EXPECT_EQ(page.RenderCount(*counter), 1);
    page.Click(page.Find("#three"));
    EXPECT_EQ(page.RenderCount(*counter), 1);
    // The handler did raise Count to 3. The page still shows 0 because each later render was
    // refused.
    EXPECT_EQ(page.Find("#count").TextContent(), "0");
}

TEST(ComponentLifecycle, InvokeAsyncFromAnotherThreadRunsOnTheDispatcher) {
    TestRenderer page;
    auto counter = page.Render<Counter>();
    std::thread::id ranOn;
    Task<> invoked;
    std::thread worker([&] {
        // Owns a copy of the counter pointer but refers to the test's ranOn, so the call has to
        // finish before this function returns.
        invoked = counter->InvokeAsync([&ranOn, counter] {
            ranOn = std::this_thread::get_id();
            counter->Set(7);
        });
    });
    // The thread assigns the task, so it must be joined before the task is read here.
    worker.join();
    // The call was only queued: the dispatcher makes progress when the test thread runs it, which
    // has not happened yet.
    EXPECT_FALSE(invoked.IsCompleted());
    page.Dispatcher().RunUntilComplete(invoked);
    // The function ran on the thread that drives the dispatcher and not on the one that called
    // InvokeAsync.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(page.Find("#count").TextContent(), "7");
}

class Reveal : public ComponentBase {
public:
    std::string Shown = "waiting";

protected:
    Task<> OnInitializedAsync() override {
        // Waits on the page's test clock, so the test passes the half second without really
        // sleeping.
        co_await Runtime::Delay(std::chrono::milliseconds(500));
        Shown = "shown";
    }
    void BuildRenderTree(RenderTreeBuilder& b) override { b.Text(Shown); }
};

TEST(ComponentLifecycle, TheTestClockDrivesDelays) {
    TestRenderer page;
    page.Render<Reveal>();
    // One millisecond short of the 500, to prove that the delay does not end early. The next step
    // brings the total to exactly 500.
    page.AdvanceTime(std::chrono::milliseconds(499));
    EXPECT_EQ(page.Html(), "waiting");
    page.AdvanceTime(std::chrono::milliseconds(1));
    EXPECT_EQ(page.Html(), "shown");
}

}  // namespace
}  // namespace Velmora::Components
