/*
 * Drives a WebBridge from both sides with a fake port in place of a web view: Receive takes the
 * page's messages, and the port records the scripts and frame requests the host causes. A page
 * message is a kind, then a line feed and a JSON payload. Saying hello opens a session; before
 * that, other messages are refused and sends dropped. Queued sends ask for one frame and wait for
 * Flush, which the tests call by hand because the fake port never produces a frame. The renderer
 * transport and theme handlers are then tested on top of the bridge.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "HostTestSupport.h"
#include "host/linux/IPagePort.h"
#include "host/linux/ThemeHandlers.h"
#include "host/linux/WebBridge.h"
#include "host/linux/WebViewRendererTransport.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "web/Names.h"

namespace Velmora::Host::Linux {
namespace {

class FakePagePort : public IPagePort {
public:
    void RunScript(std::string script) override { Scripts.push_back(std::move(script)); }
    void RequestFrame() override { ++FrameRequests; }

    std::vector<std::string> Scripts;
    int FrameRequests = 0;
};

// Holds the outcome of one message. While both fields are empty, no answer has come yet.
struct RecordedReply {
    std::optional<std::string> Value;
    std::optional<std::string> Error;

    // The callbacks point at this object, so it must stay alive and in place until the answer
    // arrives.
    WebBridge::Reply Callbacks() {
        return {[this](std::string json) { Value = std::move(json); },
                [this](std::string message) { Error = std::move(message); }};
    }
};

class WebBridgeTest : public ::testing::Test {
protected:
    // Gives the answer to hello, or "" when there was none, so a failed hello shows up in the
    // comparison.
    std::string Connect() {
        RecordedReply hello;
        bridge.Receive("hello\n{}", hello.Callbacks());
        return hello.Value.value_or("");
    }

    RecordedReply Ask(std::string_view message) {
        RecordedReply reply;
        bridge.Receive(message, reply.Callbacks());
        return reply;
    }

    // Declared before the bridge, which refers to it: members are built in this order and
    // destroyed in reverse.
    FakePagePort port;
    WebBridge bridge{port};
};

TEST_F(WebBridgeTest, RefusesMessagesAndDropsSendsUntilThePageSaysHello) {
    bridge.SetHandler("echo", [](std::string payload) {
        return Runtime::Task<std::string>::FromResult(std::move(payload));
    });
    EXPECT_EQ(Ask("echo\n1").Error, "the page is not connected");
    bridge.Send("render", "{}");
    // A dropped message must not ask for a frame either, as there would be nothing to deliver.
    EXPECT_EQ(port.FrameRequests, 0);

    int connected = 0;
    auto subscription = bridge.Connected.Subscribe([&] { ++connected; });
    const auto reply = Connect();
    EXPECT_EQ(reply, "{\"session\":\"" + bridge.Session() + "\"}");
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(Ask("echo\n[1,2]").Value, "[1,2]");
}

TEST_F(WebBridgeTest, DeliversTheMessagesOfOneFrameInOneScriptInOrder) {
    Connect();
    bridge.Send("render", R"({"id":1})");
    bridge.Send("render", R"({"id":2})");
    // An empty payload travels as null, which keeps the script below well formed.
    bridge.Send("interop.call", "");
    EXPECT_EQ(port.FrameRequests, 1) << "one frame for everything sent before it";
    bridge.Flush();
    ASSERT_EQ(port.Scripts.size(), 1u);
    EXPECT_EQ(port.Scripts[0], "window.__velmoraHost.receive(\"" + bridge.Session() +
                                   R"(",[["render",{"id":1}],["render",{"id":2}],)" +
                                   R"(["interop.call",null]]);)");

    bridge.Flush();
    EXPECT_EQ(port.Scripts.size(), 1u) << "nothing new, no script";
    bridge.Send("render", "{}");
    // The flush ended the first request, so a new message has to ask again: 1 before, 2 now.
    EXPECT_EQ(port.FrameRequests, 2);
}

TEST_F(WebBridgeTest, SendsAwaitedMessagesAtOnceAfterWhatIsQueuedForTheFrame) {
    bridge.SendNow("renderer", "{}");
    EXPECT_TRUE(port.Scripts.empty()) << "no page, nothing sent";
    Connect();
    bridge.Send("renderer", R"({"k":"batch"})");
    // SendNow takes the waiting batch along in front of its own message, so the page sees both in
    // the order they were sent.
    bridge.SendNow("renderer", R"({"k":"js.call"})");
    ASSERT_EQ(port.Scripts.size(), 1u) << "the call does not wait for the frame";
    EXPECT_EQ(port.Scripts[0],
              "window.__velmoraHost.receive(\"" + bridge.Session() +
                  R"(",[["renderer",{"k":"batch"}],["renderer",{"k":"js.call"}]]);)");
    bridge.Flush();  // the frame requested for the batch finds nothing left
    EXPECT_EQ(port.Scripts.size(), 1u);
    bridge.Send("renderer", "{}");
    // The batch made the first request and SendNow made none, so this is the second.
    EXPECT_EQ(port.FrameRequests, 2) << "a later batch asks for a frame again";
    EXPECT_THROW(bridge.SendNow("a b", "{}"), std::invalid_argument);
}

TEST_F(WebBridgeTest, ThePagesFirstRenderBatchGoesOutWithoutWaitingForAFrame) {
    Connect();
    WebViewRendererTransport transport(bridge);
    transport.SendBatch(1, R"({"b":1})");
    ASSERT_EQ(port.Scripts.size(), 1u) << "the page shows nothing until its first batch";
    // The first batch does not even ask for a frame; batches 2 and 3 then share a single request.
    EXPECT_EQ(port.FrameRequests, 0);
    transport.SendBatch(2, R"({"b":2})");
    transport.SendBatch(3, R"({"b":3})");
    EXPECT_EQ(port.Scripts.size(), 1u) << "later batches wait for the frame";
    EXPECT_EQ(port.FrameRequests, 1);
    bridge.Flush();
    ASSERT_EQ(port.Scripts.size(), 2u);
    // Batches travel as JSON text in a string literal.
    EXPECT_EQ(port.Scripts[1], "window.__velmoraHost.receive(\"" + bridge.Session() +
                                   R"(",[["renderer","{\"b\":2}"],["renderer","{\"b\":3}"]]);)");
}

TEST_F(WebBridgeTest, RejectsKindsThatAreNotPlainIdentifiers) {
    Connect();
    // The kind becomes part of the script's text, where a quote would end its string literal; the
    // last case would then add a call of its own. Send refuses at once, not at the next Flush.
    for (const char* kind : {"", "a\"b", "a b", "a\nb", "x\");alert(1);//"}) {
        EXPECT_THROW(bridge.Send(kind, "{}"), std::invalid_argument) << kind;
    }
}

TEST_F(WebBridgeTest, AnswersWithTheHandlersResultOrItsFailure) {
    Connect();
    // Keeps the handler's task open until the test sets its result, to show that the answer waits
    // for it.
    Runtime::TaskCompletionSource<std::string> later;
    bridge.SetHandler("later", [&](std::string) { return later.Task(); });
    bridge.SetHandler(
        "empty", [](std::string) { return Runtime::Task<std::string>::FromResult(std::string()); });
    // Not a coroutine: the exception leaves the call itself, before there is a task.
    bridge.SetHandler("throws", [](std::string) -> Runtime::Task<std::string> {
        throw std::runtime_error("thrown at once");
    });
    // The co_await makes this a coroutine, so its exception ends up in the task. The page must get
    // an error either way.
    bridge.SetHandler("faults", [](std::string) -> Runtime::Task<std::string> {
        co_await Runtime::CompletedTask();
        throw std::runtime_error("faulted later");
    });

    auto pending = Ask("later\n{}");
    EXPECT_FALSE(pending.Value || pending.Error);
    later.SetResult("{\"done\":true}");
    // The answer must have arrived by the time SetResult returns, since no event loop runs here.
    EXPECT_EQ(pending.Value, "{\"done\":true}");

    // A message without a line feed has an empty payload, and an empty result is answered as null,
    // so the page still gets valid JSON.
    EXPECT_EQ(Ask("empty").Value, "null");
    EXPECT_EQ(Ask("throws\n{}").Error, "thrown at once");
    EXPECT_EQ(Ask("faults\n{}").Error, "faulted later");
    EXPECT_EQ(Ask("unknown\n{}").Error, "no handler for message kind 'unknown'");
    // A null handler removes the kind, which is then answered with an error like an unknown one.
    bridge.SetHandler("empty", nullptr);
    EXPECT_TRUE(Ask("empty").Error);
}

TEST_F(WebBridgeTest, ALostPageEndsTheSessionAndDropsItsQueue) {
    std::vector<std::string> reasons;
    auto subscription = bridge.Disconnected.Subscribe(
        [&](std::string reason) { reasons.push_back(std::move(reason)); });
    Connect();
    const auto firstSession = bridge.Session();
    bridge.Send("render", "{}");
    bridge.PageLost("the web process ended");
    // The session is already over, so this second loss raises no event and its reason is not
    // recorded.
    bridge.PageLost("again");
    EXPECT_EQ(reasons, std::vector<std::string>{"the web process ended"});
    EXPECT_FALSE(bridge.IsConnected());
    bridge.Flush();
    EXPECT_TRUE(port.Scripts.empty()) << "messages of the lost page never reach the new one";

    Connect();
    EXPECT_NE(bridge.Session(), firstSession);
    // The second hello ends the running session before opening the next, so the reasons count one
    // loss from PageLost and one from here.
    Connect();  // a page that says hello twice was replaced without the host noticing
    EXPECT_EQ(reasons.size(), 2u);
    EXPECT_TRUE(bridge.IsConnected());
}

TEST_F(WebBridgeTest, ThePagesThemeFunctionsReadKeepAndMoveTheThemeInTheHost) {
    Testing::TempFolder folder;
    auto theme = std::make_shared<DisplayTheme>(
        std::make_shared<PreferencesFile>(folder / "preferences.json"));
    ThemeHandlers::Add(bridge, theme);
    Connect();
    const auto ask = [&](std::string_view kind, std::string_view payload) {
        return Ask(std::string(kind) + "\n" + std::string(payload));
    };
    using namespace Names::BridgeKinds;
    // Nothing is stored yet, and null tells the page so.
    EXPECT_EQ(ask(ReadTheme, "").Value, "null");
    EXPECT_EQ(ask(MoveTheme, R"("dark")").Value, R"("dark")") << "the page's theme moves";
    EXPECT_EQ(ask(ApplyTheme, R"("light")").Value, "null");
    EXPECT_EQ(ask(ReadTheme, "").Value, R"("light")");
    // MoveTheme answers with the theme the host holds afterwards. The first "dark" was taken over,
    // but this one must not replace the "light" applied since.
    EXPECT_EQ(ask(MoveTheme, R"("dark")").Value, R"("light")") << "once only";
    EXPECT_FALSE(theme->IsDark());
    // An unknown name, a number, no payload and an array are each refused, and the stored theme
    // stays as it was.
    for (const char* refused : {R"("purple")", "42", "", R"(["dark"])"}) {
        EXPECT_TRUE(ask(ApplyTheme, refused).Error) << refused;
    }
    EXPECT_EQ(ask(ReadTheme, "").Value, R"("light")");
}

}  // namespace
}  // namespace Velmora::Host::Linux
