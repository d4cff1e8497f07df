/*
 * Exercises calls between C++ components and page script in both directions, at three levels. A
 * fake runtime comes first: a test scripts its answers, then reads back the arguments, callbacks
 * and binaries the calls left behind. Next the page runtime is tested over JSON messages, with a
 * handler in the fixture playing the page and posting its replies through the dispatcher. Last, a
 * component is rendered over the fake, so results, failures and callbacks show up as text on the
 * page. Answers must be set up before the call that needs them, and the dispatcher must be run
 * before an awaited outcome is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include <boost/describe/class.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "components/interop/CallbackReference.h"
#include "components/interop/JSDisconnectedException.h"
#include "components/interop/JSException.h"
#include "components/interop/PageJSRuntime.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCanceledException.h"

namespace Velmora::Components {
namespace {

using Runtime::Task;
using Testing::FakeJSRuntime;

struct ProcessedImage {
    std::string PreviewDataUrl;
    std::int64_t FileSize = 0;
    std::optional<std::string> ContentType;
};
// Boost.Describe sees only the members listed here, so a field added to the struct must be added
// to this list as well. The tests show the JSON names in camel case: FileSize is written as
// "fileSize".
BOOST_DESCRIBE_STRUCT(ProcessedImage, (), (PreviewDataUrl, FileSize, ContentType))

// An object the page calls back, with the kinds of methods a component exposes.
class Listener : public std::enable_shared_from_this<Listener> {
public:
    // The page can call a method only by a name registered here; the tests use the unregistered
    // "Missing" to get a failure.
    static void DescribeInvokables(InvokableMethods<Listener>& methods) {
        methods.Add("Update", &Listener::Update)
            .Add("Sum", &Listener::Sum)
            .Add("Later", &Listener::Later)
            .Add("Explode", &Listener::Explode);
    }

    void Update(const std::string& json, std::optional<int> count) {
        // Records the call as one string: ("a", 1) becomes "a/1", and a null count becomes
        // "a/none".
        updates.push_back(json + "/" + (count ? std::to_string(*count) : "none"));
    }
    int Sum(int a, int b) const { return a + b; }
    // The text is taken by value because the coroutine suspends: the copy lives in its frame,
    // while a reference could dangle by the time it resumes.
    Task<std::string> Later(std::string text) {
        // Holds the method open until the test sets the gate. The update is recorded only
        // afterwards, so its place in the list shows when the method really went on.
        co_await gate.Task();
        updates.push_back("later " + text);
        co_return text + "!";
    }
    // With no co_await or co_return this is an ordinary function, so it throws from the call
    // itself, before any task exists. Whoever invokes it must turn that into a failed outcome too.
    Task<> Explode() { throw std::runtime_error("listener failed"); }

    std::vector<std::string> updates;
    // Copies share one state: setting the result on a copy also resumes a method waiting on this
    // member.
    Runtime::TaskCompletionSource<> gate;
};

class FakeRuntimeTest : public ::testing::Test {
protected:
    template <class T>
    T Run(const Task<T>& task) {
        // Also serves Task<>, where T is void and returning a void expression is allowed.
        return dispatcher_.RunUntilComplete(task);
    }
    // E is named by the caller and T is deduced from the task. Returns the message of the failure,
    // so a test can compare it or ignore it.
    template <class E, class T>
    std::string ExpectFailure(const Task<T>& task) {
        // Runs only the work that is ready, so a task that never ends is reported by the next
        // check instead of being waited for.
        dispatcher_.RunUntilIdle();
        EXPECT_TRUE(task.IsCompleted());
        try {
            task.Result();
        } catch (const E& error) {
            // The handler for E comes first and also accepts types derived from it; any other
            // standard exception is reported as a test failure below.
            return error.what();
        } catch (const std::exception& other) {
            ADD_FAILURE() << "unexpected failure: " << other.what();
            return {};
        }
        // Reached only when Result() returned normally.
        ADD_FAILURE() << "the task did not fail";
        return {};
    }

    Runtime::RunLoopDispatcher dispatcher_;
    std::shared_ptr<FakeJSRuntime> js_ = std::make_shared<FakeJSRuntime>();
};

TEST_F(FakeRuntimeTest, ReturnsATypedRecordAndRecordsArgumentsInWebForm) {
    // The answer is deliberately uneven: "FILESIZE" differs in case, its number is the string
    // "42", contentType is null and "extra" has no field. The checks below expect 42, an empty
    // optional and no error.
    js_->Setup("velmoraImages.process")
        .ReturnsJson(boost::json::parse(
            R"({"previewDataUrl":"data:x","FILESIZE":"42","contentType":null,"extra":1})"));
    ProcessedImage input{"in", 7, "image/png"};
    auto result = Run(js_->InvokeAsync<ProcessedImage>("velmoraImages.process", input, "a.png"));
    EXPECT_EQ(result.PreviewDataUrl, "data:x");
    EXPECT_EQ(result.FileSize, 42);
    EXPECT_EQ(result.ContentType, std::nullopt);
    ASSERT_EQ(js_->Calls().size(), 1u);
    // The recorded arguments form one array in call order, with the record written as an object
    // and the string beside it.
    EXPECT_EQ(boost::json::serialize(js_->Calls()[0].Arguments),
              R"([{"previewDataUrl":"in","fileSize":7,"contentType":"image/png"},"a.png"])");
}

TEST_F(FakeRuntimeTest, UnscriptedCallsSucceedOnlyWhenTheyExpectNoValue) {
    EXPECT_NO_THROW(Run(js_->InvokeVoidAsync("anything", 1, true)));
    // A missing answer for a typed call is a std::logic_error, which keeps a gap in the test setup
    // apart from a failure of the script.
    ExpectFailure<std::logic_error>(js_->InvokeAsync<int>("answer"));
    // Importing a module is the exception: it returns a value, yet works without any setup and
    // gives a usable object.
    auto module = Run(js_->InvokeAsync<JSObjectReference>("import", "./m.js"));
    EXPECT_TRUE(module);
}

TEST_F(FakeRuntimeTest, TheThreeFailureKindsAreDistinguishable) {
    js_->Setup("throws").Fails("TypeError: x is undefined");
    js_->Setup("gone").Disconnects();
    // A held call stays pending until its token is cancelled or the page disconnects; both ways
    // are tried below.
    js_->Setup("slow").Holds();
    EXPECT_EQ(ExpectFailure<JSException>(js_->InvokeVoidAsync("throws")),
              "TypeError: x is undefined");
    ExpectFailure<JSDisconnectedException>(js_->InvokeVoidAsync("gone"));

    Runtime::CancellationTokenSource source;
    auto pending = js_->InvokeAsync<int>("slow", source.Token());
    dispatcher_.RunUntilIdle();
    EXPECT_FALSE(pending.IsCompleted());
    source.Cancel();
    ExpectFailure<Runtime::TaskCanceledException>(pending);
    // Cancelling must also drop the call from the fake's list of pending calls, not just end the
    // task.
    EXPECT_EQ(js_->PendingCallCount(), 0u);
    // Already cancelled: the page never sees the call.
    ExpectFailure<Runtime::TaskCanceledException>(js_->InvokeVoidAsync("other", source.Token()));
    EXPECT_TRUE(js_->CallsTo("other").empty());

    // The setup for "slow" still applies to this second call, which has no token and can therefore
    // only end through the disconnect.
    auto held = js_->InvokeVoidAsync("slow");
    js_->DisconnectPage();
    ExpectFailure<JSDisconnectedException>(held);
}

TEST_F(FakeRuntimeTest, CallbackReferenceIsCalledLikeThePageDoes) {
    auto listener = std::make_shared<Listener>();
    auto reference = CallbackReference<Listener>::Create(*listener);
    Run(js_->InvokeVoidAsync("bridge.register", reference));
    // The page knows the object only by this number, which is read back from the recorded
    // argument. Using at() makes a missing call throw instead of reading past the end.
    std::uint64_t id = js_->CallsTo("bridge.register").at(0).CallbackArgument(0);

    // The null argument arrives as an empty optional, hence "/none" in the recorded update.
    Run(js_->InvokeCallbackAsync(id, "Update", "{\"a\":1}", nullptr));
    EXPECT_EQ(listener->updates, std::vector<std::string>{"{\"a\":1}/none"});
    EXPECT_EQ(Run(js_->InvokeCallbackAsync(id, "Sum", 2, 3)), boost::json::value(5));

    auto later = js_->InvokeCallbackAsync(id, "Later", "done");
    // The method is waiting at its gate, so the page's call must stay open as well.
    EXPECT_FALSE(later.IsCompleted());
    listener->gate.SetResult();
    EXPECT_EQ(Run(later), boost::json::value("done!"));

    // The page's side gets a JSException carrying the text of the C++ exception, whatever its
    // original type.
    EXPECT_EQ(ExpectFailure<JSException>(js_->InvokeCallbackAsync(id, "Explode")),
              "listener failed");
    ExpectFailure<JSException>(js_->InvokeCallbackAsync(id, "Sum", 1));       // argument count
    ExpectFailure<JSException>(js_->InvokeCallbackAsync(id, "Sum", "x", 1));  // argument type
    ExpectFailure<JSException>(js_->InvokeCallbackAsync(id, "Missing"));

    // A released id is told apart from a wrong name or wrong arguments by its own message,
    // although the listener itself is still alive.
    reference.Dispose();
    EXPECT_TRUE(js_->IsCallbackReleased(id));
    EXPECT_EQ(ExpectFailure<JSException>(js_->InvokeCallbackAsync(id, "Sum", 1, 1)),
              "The callback reference has been released");
}

TEST_F(FakeRuntimeTest, AMethodThatAwaitsKeepsItsObjectUntilItEnds) {
    auto listener = std::make_shared<Listener>();
    auto reference = CallbackReference<Listener>::Create(listener);
    Run(js_->InvokeVoidAsync("bridge.register", reference));
    std::uint64_t id = js_->Calls().back().CallbackArgument(0);
    // The copy is needed because the test gives up its own pointer to the listener before it opens
    // the gate.
    auto gate = listener->gate;
    auto later = js_->InvokeCallbackAsync(id, "Later", "kept");
    std::weak_ptr<Listener> weak = listener;
    listener.reset();
    // With the test's pointer gone, only the running call can be keeping the listener alive.
    EXPECT_FALSE(weak.expired());
    gate.SetResult();
    EXPECT_EQ(Run(later), boost::json::value("kept!"));
    // Both the reference and the finished task are still in scope here, so this also shows that
    // neither of them owns the object.
    EXPECT_TRUE(weak.expired());
}

TEST_F(FakeRuntimeTest, CallbackOfAnObjectThatIsGoneFails) {
    auto listener = std::make_shared<Listener>();
    auto reference = CallbackReference<Listener>::Create(listener);
    Run(js_->InvokeVoidAsync("bridge.register", reference));
    std::uint64_t id = js_->Calls().back().CallbackArgument(0);
    // The reference outlives its object without being disposed; the call must then fail in the
    // ordinary way.
    listener.reset();
    ExpectFailure<JSException>(js_->InvokeCallbackAsync(id, "Sum", 1, 1));
}

TEST_F(FakeRuntimeTest, ACallbackBelongsToItsRuntimeNotToItsAddress) {
    auto listener = std::make_shared<Listener>();
    auto reference = CallbackReference<Listener>::Create(listener);
    // Two runtimes, one after the other, at the same address.
    alignas(FakeJSRuntime) std::byte storage[sizeof(FakeJSRuntime)];
    auto runtimeInStorage = [&storage] {
        // The deleter runs only the destructor, since the memory belongs to the array and must not
        // be freed. Once it has run, the next runtime can be built in the same place.
        return std::shared_ptr<FakeJSRuntime>(new (storage) FakeJSRuntime(),
                                              [](FakeJSRuntime* js) { js->~FakeJSRuntime(); });
    };
    auto first = runtimeInStorage();
    Run(first->InvokeVoidAsync("bridge.register", reference));
    // This was the last pointer, so the first runtime is destroyed before the second is built over
    // it.
    first.reset();
    auto second = runtimeInStorage();
    // Confirms the premise: without equal addresses the checks below would prove nothing.
    ASSERT_EQ(static_cast<void*>(second.get()), static_cast<void*>(storage));

    // The reference was registered with the first runtime. Comparing addresses alone would take
    // the second for the same one, so the refusal shows that identity is tracked in some other
    // way.
    ExpectFailure<std::logic_error>(second->InvokeVoidAsync("bridge.register", reference));
    // The refusal comes before the call is recorded, so the page never sees it.
    EXPECT_TRUE(second->Calls().empty());
}

TEST_F(FakeRuntimeTest, ModuleObjectsHaveTheirOwnCallsAndDisposal) {
    // The id returned here scopes later setups and lookups, which keeps the module's "init" apart
    // from a global function of that name.
    std::uint64_t moduleId = js_->SetupModule("./js/zoom.js");
    js_->Setup("init", moduleId).Returns(17);
    auto module = Run(js_->InvokeAsync<JSObjectReference>("import", "./js/zoom.js"));
    ASSERT_EQ(module.Id(), moduleId);
    EXPECT_EQ(Run(module.InvokeAsync<int>("init", ElementReference{9})), 17);
    ASSERT_EQ(js_->CallsTo("init", moduleId).size(), 1u);
    EXPECT_EQ(js_->CallsTo("init", moduleId)[0].ElementArgument(0).Id, 9u);

    Run(module.DisposeAsync());
    // Disposing twice is allowed, and the page is told only once, as the single entry below shows.
    Run(module.DisposeAsync());
    EXPECT_EQ(js_->DisposedObjects(), std::vector<std::uint64_t>{moduleId});
    // Using the object after disposal is reported as a std::logic_error, not as a script failure.
    ExpectFailure<std::logic_error>(module.InvokeVoidAsync("init"));
}

TEST_F(FakeRuntimeTest, BinaryDataIsPassedByAddressAndReleasedWhenTheCallEnds) {
    std::vector<std::uint8_t> bytes(1 << 20, 0x25);
    Run(js_->InvokeVoidAsync("viewer.load", JSBinaryData(bytes, "application/pdf"), "page=3"));
    const auto& call = js_->Calls().back();
    // The recorded call can still give the bytes back, even though the registry is empty once the
    // call has ended.
    EXPECT_EQ(call.BinaryArgument(0), bytes);
    EXPECT_EQ(call.Arguments[0].as_object().at("length"), boost::json::value(1 << 20));
    // The data is 1,048,576 bytes long, so arguments under 200 characters prove that it was not
    // written into the JSON.
    EXPECT_LT(boost::json::serialize(call.Arguments).size(), 200u);
    EXPECT_EQ(js_->LiveBinaryCount(), 0u);
}

TEST_F(FakeRuntimeTest, FocusCallsTheFrameworkFunctionWithTheElement) {
    Run(js_->FocusAsync(ElementReference{4}, true));
    const auto& call = js_->Calls().back();
    EXPECT_EQ(call.Identifier, "__velmora.focus");
    EXPECT_EQ(call.ElementArgument(0).Id, 4u);
    EXPECT_EQ(call.Argument<bool>(1), true);
    // A default reference names no element, and the call fails while its arguments are being
    // turned into JSON.
    ExpectFailure<Runtime::JsonException>(js_->FocusAsync(ElementReference{}));  // not captured
}

// The page runtime over the renderer's message channel, with the test's page answering.
class PageRuntimeTest : public ::testing::Test {
protected:
    PageRuntimeTest() {
        runtime_->Attach(page_.GetRenderer());
        // Plays the page: it records each message from the renderer and answers script calls
        // through reply_, if one is set.
        page_.Page().SetMessageHandler([this](std::string_view text) {
            auto message = boost::json::parse(text).as_object();
            // The copy is stored before reply_ gets the message by mutable reference, because
            // indexing a Boost.JSON object with a missing key inserts that key.
            received_.push_back(message);
            if (message["k"] == "js.call" && reply_) {
                auto reply = reply_(message);
                // An empty reply means the page does not answer, which leaves the call pending.
                if (!reply.empty()) {
                    // Posted rather than sent at once, so the answer arrives in a later turn and
                    // not from inside the renderer's own send. The reply is captured by value
                    // because it must outlive this handler.
                    page_.Dispatcher().Post([this, reply] { page_.Page().SendToRenderer(reply); });
                }
            }
        });
    }

    Testing::TestRenderer page_;
    std::shared_ptr<BinaryDataRegistry> binaries_ = std::make_shared<BinaryDataRegistry>();
    // Must stay below binaries_: members are initialised in declaration order, and this
    // initializer reads it.
    std::shared_ptr<PageJSRuntime> runtime_ = std::make_shared<PageJSRuntime>(binaries_);
    // Hands the page a callback reference through a script call the page answers at once;
    // returns the id the page knows it by.
    template <class T>
    std::string Register(CallbackReference<T>& reference) {
        // This handler stays in place after registration and answers later calls too, unless a
        // test replaces it.
        reply_ = [](boost::json::object& call) {
            return R"({"k":"js.done","id":)" +
                   std::to_string(call["id"].to_number<std::uint64_t>()) + R"(,"ok":true})";
        };
        page_.Dispatcher().RunUntilComplete(runtime_->InvokeVoidAsync("register", reference));
        // The last message received is the registration itself, since replies travel the other way
        // and are not recorded. Its first argument looks like {"__callback":1}, and the number is
        // returned as text for splicing into JSON.
        return std::to_string(received_.back()
                                  .at("a")
                                  .as_array()[0]
                                  .as_object()
                                  .at("__callback")
                                  .to_number<std::uint64_t>());
    }

    std::vector<boost::json::object> received_;
    std::function<std::string(boost::json::object&)> reply_;
};

TEST_F(PageRuntimeTest, CallsTravelAsMessagesAndRepliesCompleteThem) {
    std::size_t servedDuringCall = 0;
    reply_ = [&](boost::json::object& call) -> std::string {
        // Runs while the call is in flight, so it sees the one binary being served; after
        // completion the count must be back to 0.
        servedDuringCall = binaries_->Count();
        auto id = call["id"].to_number<std::uint64_t>();
        if (call["f"] == "fails")
            return R"({"k":"js.done","id":)" + std::to_string(id) +
                   R"(,"ok":false,"e":"no such function"})";
        // contentType is left out, and the record is still read.
        return R"({"k":"js.done","id":)" + std::to_string(id) +
               R"(,"ok":true,"v":{"previewDataUrl":"p","fileSize":3}})";
    };
    auto result = page_.Dispatcher().RunUntilComplete(runtime_->InvokeAsync<ProcessedImage>(
        "images.process", JSBinaryData(std::vector<std::uint8_t>{1, 2, 3})));
    EXPECT_EQ(result.FileSize, 3);
    EXPECT_EQ(servedDuringCall, 1u);
    EXPECT_EQ(binaries_->Count(), 0u);
    const auto& sent = received_.back();
    EXPECT_EQ(sent.at("f"), "images.process");
    EXPECT_EQ(sent.at("r"), 0);
    auto address = std::string(sent.at("a").as_array()[0].as_object().at("__binary").as_string());
    EXPECT_TRUE(address.starts_with("/_framework/binary/"));

    auto failing = runtime_->InvokeVoidAsync("fails");
    // Nothing awaits this task, so the dispatcher has to be run for the failure to reach it.
    page_.RunUntilIdle();
    EXPECT_THROW(failing.Result(), JSException);
}

TEST_F(PageRuntimeTest, PageCallsCallbacksAndGetsTheOutcome) {
    auto listener = std::make_shared<Listener>();
    auto reference = CallbackReference<Listener>::Create(listener);
    const std::string id = Register(reference);

    page_.Page().SendToRenderer(R"({"k":"js.callback","id":5,"c":)" + id +
                                R"(,"m":"Sum","a":[20,22]})");
    page_.Page().SendToRenderer(R"({"k":"js.callback","id":6,"c":)" + id +
                                R"(,"m":"Explode","a":[]})");
    page_.RunUntilIdle();
    // At least the registration and the two answers; this guards the indexing from the end below.
    ASSERT_GE(received_.size(), 3u);
    EXPECT_EQ(boost::json::serialize(received_[received_.size() - 2]),
              R"({"k":"js.callbackDone","id":5,"ok":true,"v":42})");
    EXPECT_EQ(boost::json::serialize(received_.back()),
              R"({"k":"js.callbackDone","id":6,"ok":false,"e":"listener failed"})");

    // No dispatcher turn lies between this and the next check, so the release message must be sent
    // during Dispose itself.
    reference.Dispose();
    EXPECT_EQ(boost::json::serialize(received_.back()), R"({"k":"js.release","c":)" + id + "}");
}

// Calls sent together run in order, each awaited before the next, and the first failure ends
// them: what came after it never runs.
TEST_F(PageRuntimeTest, CallsSentTogetherRunInOrderUntilOneFails) {
    auto listener = std::make_shared<Listener>();
    auto reference = CallbackReference<Listener>::Create(listener);
    const std::string c = Register(reference);

    // Each entry of "l" is a method name with its argument array, and the whole list shares one id
    // and gets one answer.
    page_.Page().SendToRenderer(
        R"({"k":"js.callbacks","id":7,"c":)" + c +
        R"(,"l":[["Update",["a",1]],["Later",["b"]],["Update",["c",null]]]})");
    page_.RunUntilIdle();
    // The second call is waiting at the gate, so the third must not have run yet.
    EXPECT_EQ(listener->updates, std::vector<std::string>{"a/1"});
    listener->gate.SetResult();
    page_.RunUntilIdle();
    EXPECT_EQ(listener->updates, (std::vector<std::string>{"a/1", "later b", "c/none"}));
    EXPECT_EQ(boost::json::serialize(received_.back()),
              R"({"k":"js.callbackDone","id":7,"ok":true,"v":null})");

    // "d" runs, Explode fails, and "e" must leave no trace; the answer carries the listener's
    // message.
    page_.Page().SendToRenderer(R"({"k":"js.callbacks","id":8,"c":)" + c +
                                R"(,"l":[["Update",["d",2]],["Explode",[]],["Update",["e",3]]]})");
    // An entry without its argument array is malformed. It must still be answered under its id,
    // and its Update must not run.
    page_.Page().SendToRenderer(R"({"k":"js.callbacks","id":9,"c":)" + c + R"(,"l":[["Update"]]})");
    page_.RunUntilIdle();
    EXPECT_EQ(listener->updates, (std::vector<std::string>{"a/1", "later b", "c/none", "d/2"}));
    EXPECT_EQ(boost::json::serialize(received_[received_.size() - 2]),
              R"({"k":"js.callbackDone","id":8,"ok":false,"e":"listener failed"})");
    EXPECT_EQ(received_.back().at("id"), 9);
    EXPECT_EQ(received_.back().at("ok"), false);
}

// A component the page calls back, which renders again after every call.
class Tally : public ComponentBase {
public:
    static void DescribeInvokables(InvokableMethods<Tally>& methods) {
        methods.Add("Add", &Tally::Add);
    }
    void Add(int amount) {
        total_ += amount;
        // Asks for a render on every call, which is what makes the batching below observable.
        StateHasChanged();
    }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("p", {{"class", "tally"}}, std::to_string(total_));
    }

private:
    int total_ = 0;
};

// The renders the calls of one message ask for happen together: once, in one batch.
TEST_F(PageRuntimeTest, CallsSentTogetherRenderOnce) {
    auto tally = page_.Render<Tally>();
    auto reference = CallbackReference<Tally>::Create(*tally);
    const std::string c = Register(reference);
    // The test measures a difference, so renders made before this point do not matter.
    const int rendersBefore = page_.RenderCount(*tally);

    page_.Page().SendToRenderer(R"({"k":"js.callbacks","id":3,"c":)" + c +
                                R"(,"l":[["Add",[1]],["Add",[2]],["Add",[4]]]})");
    page_.RunUntilIdle();
    EXPECT_EQ(page_.RenderCount(*tally), rendersBefore + 1);
    // 1, 2 and 4 give a different sum for every subset, so 7 proves that each call ran exactly
    // once.
    EXPECT_EQ(page_.Find(".tally").TextContent(), "7");
}

// [[[1]]] nested `levels` deep.
std::string NestedArray(int levels) {
    // Levels must not be negative: the cast would turn a negative number into a huge length.
    return std::string(static_cast<std::size_t>(levels), '[') + "1" +
           std::string(static_cast<std::size_t>(levels), ']');
}

TEST_F(PageRuntimeTest, AnswersAreReadAsDeepAsTheJsonCodecReadsAndFailTheCallBeyond) {
    struct Case {
        int Levels;  // of the result; the message adds one
        bool Read;
    };
    // With the object around it, 63 levels make a message 64 deep, which is still read, while 64
    // make 65 and fail. 5000 checks a depth far beyond the limit.
    const Case cases[] = {{40, true}, {63, true}, {64, false}, {5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Levels);
        reply_ = [&](boost::json::object& call) {
            return R"({"k":"js.done","id":)" +
                   std::to_string(call["id"].to_number<std::uint64_t>()) + R"(,"ok":true,"v":)" +
                   NestedArray(c.Levels) + "}";
        };
        // A raw JSON value accepts any shape, so only the depth can decide the outcome.
        auto call = runtime_->InvokeAsync<boost::json::value>("deep");
        page_.RunUntilIdle();
        ASSERT_TRUE(call.IsCompleted());
        if (c.Read) {
            EXPECT_TRUE(call.Result().is_array());
        } else {
            // The call must end with an error rather than stay pending, and the checks below
            // require that the failure appears nowhere else.
            EXPECT_THROW(call.Result(), Runtime::JsonException);
        }
        EXPECT_TRUE(page_.Errors().empty());
        EXPECT_FALSE(page_.Page().ErrorBannerShown());
    }
}

TEST_F(PageRuntimeTest, ACallbackCallTooDeepToReadIsAnsweredAsFailed) {
    // The id stands before the deep array, so it can still be used to answer.
    page_.Page().SendToRenderer(R"({"k":"js.callback","id":7,"c":1,"m":"Sum","a":)" +
                                NestedArray(100) + "}");
    page_.RunUntilIdle();
    ASSERT_FALSE(received_.empty());
    const auto& reply = received_.back();
    EXPECT_EQ(reply.at("k"), "js.callbackDone");
    EXPECT_EQ(reply.at("id"), 7);
    EXPECT_EQ(reply.at("ok"), false);
    EXPECT_TRUE(page_.Errors().empty());

    // Without a readable id there is nobody to answer: the failure goes to the error path.
    page_.Page().SendToRenderer(R"({"k":"js.callback","a":)" + NestedArray(100) + R"(,"id":8})");
    page_.RunUntilIdle();
    // Still the single answer from the first message, so the second one got none.
    EXPECT_EQ(std::count_if(received_.begin(), received_.end(),
                            [](const auto& sent) { return sent.at("k") == "js.callbackDone"; }),
              1);
    ASSERT_EQ(page_.Errors().size(), 1u);
    EXPECT_EQ(page_.Errors()[0].Source, "reading a page message");
}

TEST_F(PageRuntimeTest, NumbersThatAreNoValidIdReachNoCallAndNoCallback) {
    auto listener = std::make_shared<Listener>();
    auto reference = CallbackReference<Listener>::Create(listener);
    // The return type is spelled out because a braced empty return gives nothing to deduce from.
    reply_ = [](boost::json::object& call) -> std::string {
        if (call["f"] != "register") return {};
        return R"({"k":"js.done","id":)" + std::to_string(call["id"].to_number<std::uint64_t>()) +
               R"(,"ok":true})";
    };
    page_.Dispatcher().RunUntilComplete(runtime_->InvokeVoidAsync("register", reference));
    auto pending = runtime_->InvokeAsync<int>("pending");  // call 2; callback 1
    page_.RunUntilIdle();

    // Several of these would hit a live id if converted carelessly: 2.5 truncates to call 2, 1.5
    // to callback 1, and 18446744073709551617 is 2^64 + 1, which wraps to 1.
    const char* invalidIds[] = {"2.5", "1.5",    "0.5",   "1e300", "18446744073709551617",
                                "-1",  "-1e300", "\"2\"", "true",  "null"};
    for (const char* id : invalidIds) {
        SCOPED_TRACE(id);
        page_.Page().SendToRenderer(R"({"k":"js.done","id":)" + std::string(id) +
                                    R"(,"ok":true,"v":5})");
        // The request's own id, 9, is valid, so the bad callback number can be answered with a
        // failure.
        page_.Page().SendToRenderer(R"({"k":"js.callback","id":9,"c":)" + std::string(id) +
                                    R"(,"m":"Sum","a":[1,2]})");
        page_.RunUntilIdle();
        EXPECT_FALSE(pending.IsCompleted());
        EXPECT_EQ(received_.back().at("ok"), false);
    }
    EXPECT_TRUE(page_.Errors().empty());

    // 2.0 is a whole number and counts as id 2. Its success also shows that the call was still
    // waiting after all the bad ids.
    page_.Page().SendToRenderer(R"({"k":"js.done","id":2.0,"ok":true,"v":5})");
    page_.RunUntilIdle();
    EXPECT_EQ(pending.Result(), 5);
}

TEST_F(PageRuntimeTest, DisconnectFailsPendingAndLaterCalls) {
    // No reply_ is set in this test, so the call can end only through the disconnect.
    auto pending = runtime_->InvokeVoidAsync("never.answers");
    page_.RunUntilIdle();
    runtime_->Disconnect();
    // A call made after the disconnect does not throw here; its failure is stored in the task.
    auto later = runtime_->InvokeAsync<int>("after");
    page_.RunUntilIdle();
    EXPECT_THROW(pending.Result(), JSDisconnectedException);
    EXPECT_THROW(later.Result(), JSDisconnectedException);
}

}  // namespace
}  // namespace Velmora::Components

namespace Velmora::Components {
namespace {

// A component that talks to the page script the way the screens do.
class ScriptPanel : public ComponentBase {
public:
    static void DescribeInvokables(InvokableMethods<ScriptPanel>& methods) {
        methods.Add("NotifyTabFocus", &ScriptPanel::NotifyTabFocus);
    }

    Inject<IJSRuntime> JS{this};
    std::string Outcome = "none";
    int Focused = 0;

    Task<> NotifyTabFocus(int times) {
        Focused += times;
        co_await InvokeAsync([this] { StateHasChanged(); });
    }

    // Runs a call and shows which kind of failure it met.
    Task<> TryCallAsync(std::string identifier, Runtime::CancellationToken token) {
        try {
            co_await JS->InvokeVoidAsync(identifier, token);
            Outcome = "ok";
        } catch (const JSException& error) {
            Outcome = std::string("script: ") + error.what();
        } catch (const JSDisconnectedException&) {
            Outcome = "disconnected";
        } catch (const Runtime::OperationCanceledException&) {
            // A cancelled call fails with TaskCanceledException in the fake, which is caught here
            // through OperationCanceledException.
            Outcome = "cancelled";
        }
        // Stands after the try block, so success and each handled failure are all shown.
        StateHasChanged();
    }

protected:
    Task<> OnAfterRenderAsync(bool firstRender) override {
        // The method ends by asking for another render, which would start the whole sequence again
        // without this check.
        if (!firstRender) co_return;
        self_ = CallbackReference<ScriptPanel>::Create(*this);
        co_await JS->InvokeVoidAsync("focusBridge.register", self_);
        // box_ can be passed only now, because the render that just finished is what filled it in.
        auto image = co_await JS->InvokeAsync<ProcessedImage>("images.describe", box_, "scan.png");
        Outcome = image.PreviewDataUrl + " " + std::to_string(image.FileSize);
        co_await JS->FocusAsync(box_, true);
        StateHasChanged();
    }
    Task<> DisposeAsync() override {
        // Ends the callback when the component is removed, so a page that still holds the id gets
        // a failure.
        self_.Dispose();
        co_return;
    }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("div", {{"class", "box"}}, [&] {
            // Captures the div into box_, the element later passed to the description and focus
            // calls.
            b.Ref(box_);
            b.Text(Outcome);
        });
        b.Element("span", {{"class", "focused"}}, std::to_string(Focused));
    }

private:
    ElementReference box_;
    CallbackReference<ScriptPanel> self_;
};

class ScriptPanelTest : public ::testing::Test {
protected:
    ScriptPanelTest() {
        // Must come before Render: the first render already asks for this value, and a typed call
        // without a setup fails.
        js_->Setup("images.describe").Returns(ProcessedImage{"data:image/png", 512, std::nullopt});
        Runtime::ServiceCollection services;
        // The component is given the same instance the tests script and inspect.
        services.AddSingleton<IJSRuntime>(js_);
        page_ = std::make_unique<Testing::TestRenderer>(services.BuildServiceProvider());
        panel_ = page_->Render<ScriptPanel>();
    }

    std::shared_ptr<FakeJSRuntime> js_ = std::make_shared<FakeJSRuntime>();
    std::unique_ptr<Testing::TestRenderer> page_;
    std::shared_ptr<ScriptPanel> panel_;
};

TEST_F(ScriptPanelTest, TypedResultCallbackFromThePageAndFocus) {
    // The first text was "none", so this shows that the calls made after the first render have
    // finished and been rendered.
    EXPECT_EQ(page_->Find(".box").TextContent(), "data:image/png 512");
    auto describe = js_->CallsTo("images.describe").at(0);
    EXPECT_EQ(describe.ElementArgument(0), page_->Find(".box").Reference());
    auto focus = js_->CallsTo("__velmora.focus").at(0);
    EXPECT_EQ(focus.ElementArgument(0), page_->Find(".box").Reference());
    EXPECT_TRUE(focus.Argument<bool>(1));

    auto callback = js_->CallsTo("focusBridge.register").at(0).CallbackArgument(0);
    page_->Dispatcher().RunUntilComplete(js_->InvokeCallbackAsync(callback, "NotifyTabFocus", 2));
    page_->RunUntilIdle();
    EXPECT_EQ(page_->Find(".focused").TextContent(), "2");

    // Removal disposes the component's reference, so the id that worked above must now fail.
    page_->Remove(*panel_);
    EXPECT_THROW(page_->Dispatcher().RunUntilComplete(
                     js_->InvokeCallbackAsync(callback, "NotifyTabFocus", 1)),
                 JSException);
}

TEST_F(ScriptPanelTest, TheThreeFailureKindsReachTheComponentApart) {
    js_->Setup("throws").Fails("ReferenceError: chart is not defined");
    js_->Setup("gone").Disconnects();
    js_->Setup("slow").Holds();
    struct Case {
        const char* Identifier;
        bool CancelWhilePending;
        const char* Shown;
    };
    // "fine" has no setup and succeeds because it expects no value. "slow" is held, so without the
    // cancellation it would never end.
    const Case cases[] = {
        {"throws", false, "script: ReferenceError: chart is not defined"},
        {"gone", false, "disconnected"},
        {"slow", true, "cancelled"},
        {"fine", false, "ok"},
    };
    for (const auto& c : cases) {
        Runtime::CancellationTokenSource source;
        auto call = panel_->TryCallAsync(c.Identifier, source.Token());
        // Cancels after the call has started but before the dispatcher is run to its end, so the
        // component meets the cancellation while awaiting.
        if (c.CancelWhilePending) source.Cancel();
        page_->Dispatcher().RunUntilComplete(call);
        page_->RunUntilIdle();
        EXPECT_EQ(page_->Find(".box").TextContent(), c.Shown);
    }
}

}  // namespace
}  // namespace Velmora::Components
