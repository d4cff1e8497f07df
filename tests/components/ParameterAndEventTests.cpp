// Parameter delivery, event callbacks, render fragments, injection and page events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/BatchInspection.h"
#include "components/ComponentBase.h"
#include "components/PointerEventArgs.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"

namespace Velmora::Components {
namespace {

using Runtime::Task;
using Testing::TestRenderer;

// Mixes a field its parent sets on each render with one the parent never sets, so a test can see
// which values survive a new delivery.
class Item : public ComponentBase {
public:
    std::string Text;
    std::string Note = "default";  // never passed by the parent
    EventCallback<std::string> OnPicked;
    int ParametersSetCount = 0;

protected:
    // Replaces the default, so a delivery that reset the fields the parent does not pass would
    // show up as "default" again.
    void OnInitialized() override { Note = "set by the item"; }
    void OnParametersSet() override { ++ParametersSetCount; }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("li", [&] {
            b.Element("span", {{"class", "text"}}, Text);
            b.Element("span", {{"class", "note"}}, Note);
            b.Element("button", [&] {
                // Returns the callback's task, so the click handler lasts until the parent's
                // callback has finished.
                b.OnClick([this] { return OnPicked.InvokeAsync(Text); });
                b.Text(OnPicked.HasDelegate() ? "pick" : "no callback");
            });
        });
    }
};

class ItemList : public ComponentBase {
public:
    void Pick(const std::string& text) { Picked = text; }

    std::string Text = "first";
    bool PassCallback = true;
    std::string Picked;
    std::shared_ptr<Item> Child;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("p", {{"id", "picked"}}, Picked);
        b.Element("ul", [&] {
            Child = b.Component<Item>([&](Item& item) {
                item.Text = Text;
                // When this is false the field is not touched at all, so the item keeps the empty
                // callback it was created with.
                if (PassCallback) {
                    // Callback binds the function to the list. That is why running it renders the
                    // list again, although the lambda only sets a field and asks for nothing.
                    item.OnPicked =
                        Callback<std::string>([this](const std::string& text) { Picked = text; });
                }
            });
        });
    }
};

TEST(Parameters, ParentRenderRedeliversPassedParametersAndKeepsTheRest) {
    TestRenderer page;
    auto list = page.Render<ItemList>();
    auto item = list->Child;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ParametersSetCount, 1);

    // Changes a parameter of the list, not of the item. The new text reaches the item only through
    // the list's next render.
    page.SetParameters(list, [](ItemList& l) { l.Text = "second"; });
    EXPECT_EQ(list->Child, item);  // the same instance
    // One delivery at creation and one for the parent's second render.
    EXPECT_EQ(item->ParametersSetCount, 2);
    EXPECT_EQ(page.Find(".text").TextContent(), "second");
    // The item's own value outlived the second delivery, because the parent's lambda assigns only
    // the text and the callback.
    EXPECT_EQ(page.Find(".note").TextContent(), "set by the item");
}

TEST(Parameters, EventCallbackRunsAsAHandlerOfTheComponentThatCreatedIt) {
    TestRenderer page;
    auto list = page.Render<ItemList>();
    // Taken after the first render, so the check below measures the click alone.
    int listRenders = page.RenderCount(*list);
    page.Click(page.Find("button"));
    EXPECT_EQ(page.Find("#picked").TextContent(), "first");
    // The click happens inside the item, but the list renders exactly once more, as if the handler
    // were its own.
    EXPECT_EQ(page.RenderCount(*list), listRenders + 1);
}

TEST(Parameters, CallbackWithoutDelegateReportsItAndDoesNothing) {
    TestRenderer page;
    auto list = page.Render<ItemList>([](ItemList& l) { l.PassCallback = false; });
    EXPECT_EQ(page.Find("button").TextContent(), "no callback");
    page.Click(page.Find("button"));
    // The click still ran the item's handler. Invoking the empty callback changed nothing and
    // raised no error.
    EXPECT_EQ(page.Find("#picked").TextContent(), "");
    EXPECT_TRUE(page.Errors().empty());
}

// A frame that shows the content its parent hands it.
class Frame : public ComponentBase {
public:
    RenderFragment ChildContent;
    // Set in the constructor, so the scope is in place before the first render writes any element.
    Frame() { SetStyleScope("scope-frame"); }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        // Runs the parent's fragment inside the frame's own element, so the output of two style
        // scopes is nested here.
        b.Element("section", [&] { b.Content(ChildContent); });
    }
};

class FramedPage : public ComponentBase {
public:
    int Clicks = 0;
    FramedPage() { SetStyleScope("scope-page"); }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("h1", {}, "title");
        b.Component<Frame>([this](Frame& frame) {
            // The fragment is stored in the frame and called when the frame builds its tree, which
            // may be after this method has returned. It therefore captures `this` and none of this
            // method's locals.
            frame.ChildContent = [this](RenderTreeBuilder& inner) {
                inner.Element("button", [&] {
                    inner.OnClick([this] { ++Clicks; });
                    inner.Text("clicked " + std::to_string(Clicks));
                });
            };
        });
    }
};

TEST(RenderFragments, ContentKeepsItsAuthorsStyleScopeAndHandlers) {
    TestRenderer page;
    auto framed = page.Render<FramedPage>();
    // The button lies inside the frame's section but carries scope-page, the scope of the
    // component that wrote it. The section itself carries scope-frame.
    EXPECT_EQ(
        page.Html(),
        R"(<h1 scope-page="">title</h1><section scope-frame=""><button scope-page="">clicked 0</button></section>)");
    page.Click(page.Find("button"));
    EXPECT_EQ(framed->Clicks, 1);
    EXPECT_EQ(page.Find("button").TextContent(), "clicked 1");  // the page re-rendered
}

class Greeter {
public:
    std::string Greeting() const { return "hello"; }
};

class Greeting : public ComponentBase {
public:
    // Takes the component it belongs to, which ties the lookup to that component. The service must
    // be resolved before OnInitialized uses it.
    Inject<Greeter> Service{this};
    std::string SeenAtInitialisation;

protected:
    // Uses the service at the earliest lifecycle step, so injection that came any later would fail
    // here and not merely render late.
    void OnInitialized() override { SeenAtInitialisation = Service->Greeting(); }
    void BuildRenderTree(RenderTreeBuilder& b) override { b.Text(SeenAtInitialisation); }
};

class GreetingHost : public ComponentBase {
protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        // Written before the child is created. If the output of a failed render were kept in part,
        // this paragraph would show up in the page.
        b.Element("p", {}, "host");
        b.Component<Greeting>();
    }
};

TEST(Injection, ServicesComeFromTheRenderersScopeBeforeInitialisation) {
    Runtime::ServiceCollection services;
    services.AddScoped<Greeter>();
    auto root = services.BuildServiceProvider();
    auto scope = root->CreateScope();
    // The page is declared last and so destroyed first, while the scope and its root provider
    // still exist.
    TestRenderer page(scope.Provider().shared_from_this());
    page.Render<Greeting>();
    EXPECT_EQ(page.Html(), "hello");
}

TEST(Injection, AMissingServiceFailsTheParentsRenderOnTheErrorPath) {
    auto empty = Runtime::ServiceCollection().BuildServiceProvider();
    TestRenderer page(empty);
    // The host is rendered in place of the greeting itself, so the failed creation happens inside
    // a parent's render and is reported as such.
    page.Render<GreetingHost>();
    ASSERT_EQ(page.Errors().size(), 1u);
    EXPECT_EQ(page.Errors()[0].Source, "BuildRenderTree");
    // The failed render leaves nothing behind, not even the paragraph that came before the child.
    EXPECT_EQ(page.Html(), "");
}

// Nested handlers for bubbling, stopping and typed arguments.
class EventProbe : public ComponentBase {
public:
    std::vector<std::string> Seen;
    bool StopAtInner = false;
    KeyboardEventArgs LastKey;
    PointerEventArgs LastPointer;
    ChangeEventArgs LastChange;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("div", {{"id", "outer"}}, [&] {
            b.OnClick([this] { Seen.push_back("outer"); });
            b.OnFocus([this] { Seen.push_back("outer focus"); });
            b.Element("button", {{"id", "inner"}}, [&] {
                // The flag is chosen while rendering, so StopAtInner takes effect with the next
                // render. Tests set it with the first parameters.
                b.OnClick([this] { Seen.push_back("inner"); },
                          StopAtInner ? EventFlags::StopPropagation : EventFlags::None);
                b.OnFocus([this] { Seen.push_back("inner focus"); });
                // Has no handler of its own, so a click on it can only be noticed by the elements
                // around it.
                b.Element("span", {{"id", "label"}}, "label");
            });
            // Registers the flag without a function: clicks on this element are stopped here and
            // never reach the outer handler.
            b.Element("em", {{"id", "guard"}}, [&] { b.On("click", EventFlags::StopPropagation); });
            b.Element("input", {{"id", "field"}}, [&] {
                b.OnKeyDown([this](const KeyboardEventArgs& e) { LastKey = e; });
                b.OnChange([this](const ChangeEventArgs& e) { LastChange = e; });
                b.On<PointerEventArgs>("pointerdown",
                                       [this](const PointerEventArgs& e) { LastPointer = e; });
            });
        });
    }
};

TEST(PageEvents, BubbleToAncestorsUntilAHandlerStopsThem) {
    struct Case {
        const char* Name;
        const char* Target;
        bool Stop;
        std::vector<std::string> Expected;
    };
    // The first two cases click the same label and differ only in the flag, so the missing "outer"
    // in the second is due to the flag alone.
    const Case cases[] = {
        {"from a child of the button", "#label", false, {"inner", "outer"}},
        {"stopped at the button", "#label", true, {"inner"}},
        {"straight to the ancestor", "#outer", false, {"outer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TestRenderer page;
        auto probe = page.Render<EventProbe>([&](EventProbe& p) { p.StopAtInner = c.Stop; });
        page.Click(page.Find(c.Target));
        EXPECT_EQ(probe->Seen, c.Expected);
    }
}

TEST(PageEvents, FocusReachesOnlyItsTargetAndFlagsAloneStopPropagation) {
    TestRenderer page;
    auto probe = page.Render<EventProbe>();
    page.Focus(page.Find("#inner"));
    // Both the button and the outer element listen for focus. If it bubbled as a click does,
    // "outer focus" would follow here.
    EXPECT_EQ(probe->Seen, std::vector<std::string>{"inner focus"});
    EXPECT_THROW(page.Click(page.Find("#guard")), std::runtime_error);  // nobody receives it
}

TEST(PageEvents, HandlersReceiveTypedArguments) {
    TestRenderer page;
    auto probe = page.Render<EventProbe>();
    // The first initializer is left empty, and the received Type is still expected to be
    // "keydown".
    page.KeyDown(page.Find("#field"),
                 KeyboardEventArgs{{}, "Enter", "NumpadEnter", 3, true, true, false, false, true});
    EXPECT_EQ(probe->LastKey.Type, "keydown");
    EXPECT_EQ(probe->LastKey.Key, "Enter");
    EXPECT_EQ(probe->LastKey.Code, "NumpadEnter");
    EXPECT_EQ(probe->LastKey.Location, 3);
    EXPECT_TRUE(probe->LastKey.Repeat && probe->LastKey.CtrlKey && probe->LastKey.MetaKey);
    EXPECT_FALSE(probe->LastKey.AltKey);

    PointerEventArgs pointer;
    pointer.PointerType = "pen";
    // A fractional coordinate would reveal a conversion to whole numbers on the way: 12.5 would
    // arrive as 12.
    pointer.ClientX = 12.5;
    pointer.ClientY = 40;
    pointer.IsPrimary = true;
    page.Dispatch(page.Find("#field"), "pointerdown", pointer);
    EXPECT_EQ(probe->LastPointer.PointerType, "pen");
    EXPECT_DOUBLE_EQ(probe->LastPointer.ClientX, 12.5);
    EXPECT_DOUBLE_EQ(probe->LastPointer.ClientY, 40);
    EXPECT_TRUE(probe->LastPointer.IsPrimary);

    page.Change(page.Find("#field"), true);
    EXPECT_TRUE(probe->LastChange.Checked());
    ChangeEventArgs files;
    // Contains backslashes, so the comparison below also proves that they survive the trip to the
    // handler unchanged.
    files.Value = std::string("C:\\fakepath\\a.png");
    files.Files = {{"a.png", 2048, "image/png", 1700000000000}};
    page.Dispatch(page.Find("#field"), "change", files);
    EXPECT_EQ(probe->LastChange.Text(), "C:\\fakepath\\a.png");
    // Guards the element access below, stopping the test if no file arrived.
    ASSERT_EQ(probe->LastChange.Files.size(), 1u);
    EXPECT_EQ(probe->LastChange.Files[0].Size, 2048);
    EXPECT_EQ(probe->LastChange.Files[0].ContentType, "image/png");
}

TEST(PageEvents, ARenderThatKeepsTheHandlersSendsNoHandlerPatches) {
    TestRenderer page;
    // Switched on before the first render, so that batch 0 is the initial content and batch 1 the
    // result of the click.
    page.Page().SetRecordBatches(true);
    auto probe = page.Render<EventProbe>();
    page.Click(page.Find("#outer"));  // re-renders with new handler functions
    ASSERT_EQ(page.Page().Batches().size(), 2u);
    auto operations = Tests::ReadOperations(page.Page().Batches()[1]);
    // The lambdas are new objects in each render, but each element still has a handler for the
    // same events. The renderer can swap the functions on its side and send nothing to the page.
    EXPECT_EQ(Tests::CountOperations(operations, PatchOp::AttachHandler), 0);
    EXPECT_EQ(Tests::CountOperations(operations, PatchOp::DetachHandler), 0);
    page.Click(page.Find("#outer"));  // the kept handler ids still reach the new functions
    // One entry per click: each reached the outer handler once, the second through the function
    // from the later render.
    EXPECT_EQ(probe->Seen, (std::vector<std::string>{"outer", "outer"}));
}

}  // namespace
}  // namespace Velmora::Components
