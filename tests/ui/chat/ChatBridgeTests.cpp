/*
 * Calls the chat's two bridges by callback id, as the page's script does, to open citations, fetch
 * figure annotations and send workflow answers. A test signs in, renders the chat, reads the id
 * from the recorded registration call and invokes a method by name. The effects are then read from
 * the hub, the navigation address, the recorded script calls or the conversation. SignIn has to
 * come before RenderChat, because rendering composes the services with the tokens set by then.
 */
#include "components/interop/JSException.h"
#include "ui/chat/ChatFixture.h"
#include "ui/chat/EngagementBridge.h"

// The chat's two script bridges, called the way the page calls them.
namespace Velmora::UI::Chat::Testing {
namespace {

class ChatBridgeTest : public ChatFixture {
protected:
    // The send goes on while the answer streams: the call is left running.
    void SendWorkflow(std::uint64_t bridge, std::string text, std::string answers) {
        (void)js->InvokeCallbackAsync(bridge, "SendWorkflowMessage", text, answers);
        // The fixture holds the answer stream's start, so the page goes idle with the question
        // sent and its answer still open.
        page->RunUntilIdle();
    }

    // The callback id is the first argument of the registration call. More or fewer than one
    // registration fails the test; with none, 0 is returned.
    std::uint64_t Registered(std::string_view function) const {
        const auto calls = js->CallsTo(function);
        EXPECT_EQ(calls.size(), 1u) << function;
        return calls.empty() ? 0 : calls.back().CallbackArgument(0);
    }
};

TEST_F(ChatBridgeTest, OpensACitationInTheViewerAfterHidingTheBubble) {
    SignIn();
    RenderChat();
    const auto bridge = Registered(Names::ScriptFunctions::RegisterEngagementBridge);
    hub->Resources =
        std::make_shared<std::vector<Velmora::Shared::Models::Resources::ResourceDTO>>(1);
    (*hub->Resources)[0].ResourceId = 4;
    (*hub->Resources)[0].CoverImageUrl = "https://cdn.example.org/4.png";

    // Resource id 0 names no resource: the call answers false and leaves the hub untouched. The
    // arguments are resource, version, page, phrase and title.
    EXPECT_EQ(Run(js->InvokeCallbackAsync(bridge, "OpenCitationInViewer", 0, nullptr, 3,
                                          std::string("q"), std::string("T"))),
              false);
    EXPECT_FALSE(hub->OpenResourceId);

    // The search phrase loses the curly quotes and is shortened between words: the 60 a's stay,
    // and nothing of the 150 b's is kept, not even a part.
    const std::string quote =
        "\u201C" + std::string(60, 'a') + " " + std::string(150, 'b') + " tail & more\u201D";
    EXPECT_EQ(Run(js->InvokeCallbackAsync(bridge, "OpenCitationInViewer", 4, 11, nullptr, quote,
                                          std::string("Guide"))),
              true);
    EXPECT_EQ(hub->OpenResourceId, 4);
    // A null page leaves the hub's page number unset and gives an empty page= in the address.
    EXPECT_EQ(hub->OpenResourcePageNumber, std::nullopt);
    EXPECT_EQ(hub->OpenResourceSearchPhrase, std::string(60, 'a'));
    // The call carries no cover address; it comes from the hub's resource with the same id.
    EXPECT_EQ(hub->OpenResourceCoverImageUrl, "https://cdn.example.org/4.png");
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::HideChatBubble).at(0).Argument<std::string>(0),
              Names::ElementIds::ChatBubblePanel);
    EXPECT_EQ(navigationManager->Uri(), "app://velmora/view-resource?id=4&page=&search=" +
                                            std::string(60, 'a') + "&origin=citation&versionId=11");

    // Version 0 names no version; the phrase is form-encoded.
    EXPECT_EQ(Run(js->InvokeCallbackAsync(bridge, "OpenCitationInViewer", 9, 0, 3,
                                          std::string("a b&c"), nullptr)),
              true);
    EXPECT_EQ(navigationManager->Uri(),
              "app://velmora/view-resource?id=9&page=3&search=a+b%26c&origin=citation");
}

// The bridge goes with the chat (the member left the page) while the page hides the bubble:
// the citation opens nothing afterwards.
TEST_F(ChatBridgeTest, ABridgeRemovedDuringTheBubbleRoundTripOpensNothing) {
    SignIn();
    auto chat = RenderChat();
    const auto bridge = Registered(Names::ScriptFunctions::RegisterEngagementBridge);
    // Keeps the citation waiting between hiding the bubble and navigating, the gap in which the
    // chat is removed.
    js->Setup(std::string(Names::ScriptFunctions::HideChatBubble)).Holds();
    auto opened = js->InvokeCallbackAsync(bridge, "OpenCitationInViewer", 4, nullptr, 2,
                                          std::string("q"), std::string("Guide"));
    page->RunUntilIdle();
    ASSERT_FALSE(opened.IsCompleted());
    page->Remove(*chat);
    // Drops the test's own reference too, so that it does not keep the chat alive when the page
    // answers.
    chat.reset();
    page->RunUntilIdle();
    js->Complete(Names::ScriptFunctions::HideChatBubble);
    EXPECT_EQ(Run(opened), false);
    // Still the address the fixture started with.
    EXPECT_EQ(navigationManager->Uri(), "app://velmora/");
}

TEST_F(ChatBridgeTest, FetchesFigureAnnotationsOrAnswersNull) {
    SignIn();
    RenderChat();
    const auto bridge = Registered(Names::ScriptFunctions::RegisterEngagementBridge);
    // The server's route template, not an actual path: the server counts and forces answers under
    // this key.
    const std::string route =
        "GET /api/v1/figures/by-location/{first:int}/{second:int}/annotations";
    // Figure location 0 is answered with null before a request is made, as the count below shows.
    EXPECT_TRUE(Run(js->InvokeCallbackAsync(bridge, "FetchFigureAnnotations", 0, 5)).is_null());
    EXPECT_EQ(ChatServer::Get().Requests(route), 0);
    const auto text = Run(js->InvokeCallbackAsync(bridge, "FetchFigureAnnotations", 3, 5));
    EXPECT_NE(std::string(text.as_string()).find("callouts"), std::string::npos);
    // Applies to one request; the error must come back to the page as null and not as an
    // exception.
    ChatServer::Get().Force(route, 500);
    EXPECT_TRUE(Run(js->InvokeCallbackAsync(bridge, "FetchFigureAnnotations", 3, 5)).is_null());
}

TEST_F(ChatBridgeTest, SendsWorkflowAnswersAsAChatQuestion) {
    SignIn();
    auto chat = RenderChat();
    const auto bridge = Registered(Names::ScriptFunctions::RegisterWorkflowBridge);
    // A text of spaces alone adds no message, whatever the answers are.
    Run(js->InvokeCallbackAsync(bridge, "SendWorkflowMessage", std::string("  "),
                                std::string("{}")));
    EXPECT_TRUE(chat->Conversation().empty());

    // The answers are broken JSON: the trimmed text is still sent, and the answers are left out.
    SendWorkflow(bridge, " Yes ", "[1");
    ASSERT_EQ(chat->Conversation().size(), 1u);
    EXPECT_EQ(chat->Conversation()[0]->Text, "Yes");
    EXPECT_FALSE(chat->Conversation()[0]->WorkflowAnswers);

    SendWorkflow(bridge, "Go", R"({"age":"80"})");
    // Argument 1 is the request body. The answers go in as a JSON object, not as a quoted string.
    EXPECT_EQ(
        js->CallsTo(Names::ScriptFunctions::StartAnswerStream).back().Argument<std::string>(1),
        R"({"text":"Go","workflowAnswers":{"age":"80"}})");
    // An empty object counts as no answers, so the field is missing from the body.
    SendWorkflow(bridge, "Empty", "{}");
    EXPECT_EQ(
        js->CallsTo(Names::ScriptFunctions::StartAnswerStream).back().Argument<std::string>(1),
        R"({"text":"Empty"})");

    // Removing the chat must unregister both bridges and release the callback.
    page->Remove(*chat);
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::UnregisterWorkflowBridge).size(), 1u);
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::UnregisterEngagementBridge).size(), 1u);
    EXPECT_TRUE(js->IsCallbackReleased(bridge));
}

TEST_F(ChatBridgeTest, WithoutGuidedWorkflowsThereIsNoWorkflowBridge) {
    // Set before rendering, since the chat registers its bridges then. The engagement bridge does
    // not depend on this flag.
    flags->GuidanceWorkflowsOn = false;
    SignIn();
    RenderChat();
    EXPECT_TRUE(js->CallsTo(Names::ScriptFunctions::RegisterWorkflowBridge).empty());
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::RegisterEngagementBridge).size(), 1u);
}

}  // namespace
}  // namespace Velmora::UI::Chat::Testing
