/*
 * Renders the suggestion row and the refinement row on a test page and checks what is drawn, what
 * is kept on the hub and which events are sent. Show, Update and Buttons are the steps the tests
 * share: draw a row, ask for suggestions, read the drawn texts back. The hub's Suggestions outlive
 * a single row, so a value set before Show is what the new row starts with. Server answers arrive
 * later than the call that asks for them, so a test prepares the answer first, then updates, then
 * waits for an effect before it checks.
 */
#include <gtest/gtest.h>

#include "shared/models/chat/RefinementActionType.h"
#include "ui/answeractions/AnswerActionsFixture.h"
#include "ui/answers/ChatRefinementActions.h"
#include "ui/answers/ChatSuggestions.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;
using Velmora::Shared::Models::Chat::RefinementAction;
using Velmora::Shared::Services::ApiRoutes;
using MessagePtr = std::shared_ptr<MessageDTO>;

class ChatSuggestionsTest : public Answers::Testing::AnswerActionsFixture {
protected:
    // The handler stores the message and returns a completed task, so a test can read `selected`
    // right after a click without waiting.
    std::shared_ptr<ChatSuggestions> Show(bool sending = false) {
        return page->Render<ChatSuggestions>([&](ChatSuggestions& row) {
            row.IsSending = sending;
            row.OnSelected =
                Velmora::Components::EventCallback<MessagePtr>([this](const MessagePtr& m) {
                    selected.push_back(m);
                    return Runtime::CompletedTask();
                });
        });
    }

    static std::vector<MessagePtr> Transcript() {
        return {std::make_shared<MessageDTO>(MessageRole::User, "What is metformin?"),
                std::make_shared<MessageDTO>(MessageRole::Assistant, "A biguanide.")};
    }

    // Gives an empty list both when the row is not drawn and when it is drawn without buttons; a
    // test that must tell these apart also looks for the container.
    std::vector<std::string> Buttons() {
        std::vector<std::string> texts;
        for (const auto* button : page->FindAll(".chat-suggestions__item"))
            texts.push_back(button->TextContent());
        return texts;
    }

    // The lambda drops whatever the row's Update returns, so Run does not wait for the server's
    // answer. The caller has to wait for an effect itself.
    void Update(const std::shared_ptr<ChatSuggestions>& row) {
        Run(row->InvokeAsync([row] { row->Update(Transcript()); }));
    }

    std::vector<MessagePtr> selected;
};

TEST_F(ChatSuggestionsTest, ShowsTheNewestAnswerAndKeepsItForTheNextRow) {
    auto row = Show();
    EXPECT_EQ(page->TryFind(".chat-suggestions"), nullptr);
    // The 300 ms delay keeps the first request open long enough for the second Update to overtake
    // it.
    Server().Force(Key(ApiRoutes::ChatSuggestions), 0, /*delayMs=*/300);
    ForceBody(ApiRoutes::ChatSuggestions, 200, R"(["newest answer"])");  // answers the second ask
    Update(row);
    // The first ask must have reached the server before the second starts; otherwise it might not
    // have taken the delayed answer, and the two asks could not be told apart.
    WaitUntil([&] { return Requests(ApiRoutes::ChatSuggestions) == 1; });
    Update(row);  // the first request, still waiting, is cancelled
    WaitUntil([&] { return !Buttons().empty(); });
    EXPECT_EQ(Buttons(), std::vector<std::string>{"newest answer"});
    ASSERT_TRUE(hub->Suggestions.has_value());
    EXPECT_EQ(*hub->Suggestions, std::vector<std::string>{"newest answer"});
    // With the first row gone, the buttons found below can only belong to the second one.
    page->Remove(*row);

    auto again = Show();  // a chat created again shows the kept list without asking
    EXPECT_EQ(Buttons(), std::vector<std::string>{"newest answer"});
    // The two requests are those of the two Updates above; drawing the second row added none.
    EXPECT_EQ(Requests(ApiRoutes::ChatSuggestions), 2);

    // Clear has to empty the hub's list as well as the row, or the next row would bring the old
    // suggestions back.
    Run(again->InvokeAsync([again] { again->Clear(); }));
    EXPECT_EQ(page->TryFind(".chat-suggestions"), nullptr);
    EXPECT_FALSE(hub->Suggestions.has_value());
}

TEST_F(ChatSuggestionsTest, ClearWhileAskingLeavesTheRowEmpty) {
    auto row = Show();
    // The answer comes back, then waits on the fake clock until the row was cleared.
    heldAnswer->Held = "suggestions";
    heldAnswer->By = std::chrono::milliseconds(200);
    Update(row);
    // Waiting for the held answer, not just for the request, places the clear between the answer's
    // return and its delivery.
    WaitUntil([&] { return heldAnswer->Waiting; });
    Run(row->InvokeAsync([row] { row->Clear(); }));
    page->AdvanceTime(std::chrono::milliseconds(200));
    page->RunUntilIdle();
    // Without this check the two below would also pass if the answer had not come at all.
    ASSERT_EQ(heldAnswer->Delivered, 1) << "the answer reached the row after the clear";
    EXPECT_FALSE(row->Shown().has_value());
    EXPECT_FALSE(hub->Suggestions.has_value());
}

TEST_F(ChatSuggestionsTest, FailedAnswersEmptyTheRow) {
    struct Case {
        const char* name;
        std::function<void()> force;
        // Tells whether the row's outer element is still drawn, although no case leaves a button
        // in it.
        bool containers;
        std::optional<std::vector<std::string>> cache;
    };
    const std::vector<std::string> earlier{"earlier"};
    // The three failures differ in what they leave on the hub: an error status stores an empty
    // list, a null answer removes the list, and an unreadable one keeps the earlier list while the
    // row shows no button.
    const Case cases[] = {
        {"error status", [] { Server().Force(Key(ApiRoutes::ChatSuggestions), 500); }, true,
         std::vector<std::string>{}},
        {"null answer", [&] { ForceBody(ApiRoutes::ChatSuggestions, 200, "null"); }, false,
         std::nullopt},
        {"unreadable answer", [&] { ForceBody(ApiRoutes::ChatSuggestions, 200, "[1,"); }, true,
         earlier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Show, so each case starts from the same kept list whatever the case before it
        // left.
        hub->Suggestions = earlier;
        auto row = Show();
        c.force();
        // Counted just before Update, so the wait ends with a render that came after the ask,
        // whichever outcome it draws.
        const int before = page->RenderCount(*row);
        Update(row);
        WaitUntil([&] { return page->RenderCount(*row) > before; });
        EXPECT_EQ(page->TryFind(".chat-suggestions") != nullptr, c.containers);
        EXPECT_TRUE(Buttons().empty());
        EXPECT_EQ(hub->Suggestions, c.cache);
        page->Remove(*row);
    }
}

TEST_F(ChatSuggestionsTest, AClickSendsTheWholeSuggestion) {
    // With 250 characters the text is longer than the 200 the click event keeps: the message
    // carries the full text, the event target only its first 200 characters.
    const std::string text = std::string(250, 'q');
    hub->Suggestions = std::vector<std::string>{text};
    auto sending = Show(/*sending=*/true);
    EXPECT_TRUE(page->Find(".chat-suggestions__item").HasAttribute("disabled"));
    // The disabled row must go first, or Find could return its button instead of the enabled one.
    page->Remove(*sending);
    Show();
    page->Click(page->Find(".chat-suggestions__item"));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->Role, MessageRole::User);
    EXPECT_EQ(selected[0]->Text, text);
    WaitUntil([&] { return !Events().empty(); });
    EXPECT_EQ(Events()[0].Type, ChatSuggestions::ClickEventType);
    EXPECT_EQ(Events()[0].Target, std::string(200, 'q'));
}

TEST_F(ChatSuggestionsTest, RefinementRowGoesAwayOnAClick) {
    using Type = Velmora::Shared::Models::Chat::RefinementActionType;
    std::vector<RefinementAction> chosen;
    auto row = page->Render<ChatRefinementActions>([&](ChatRefinementActions& r) {
        r.OnSelected =
            Velmora::Components::EventCallback<RefinementAction>([&](const RefinementAction& a) {
                chosen.push_back(a);
                return Runtime::CompletedTask();
            });
    });
    Run(row->InvokeAsync([row] { row->SetActions({}); }));
    EXPECT_EQ(page->TryFind(".chat-refinements"), nullptr);  // an empty list shows nothing
    Run(row->InvokeAsync([row] {
        row->SetActions({{std::string(Type::Simpler), "Simpler"}, {"unknown", "Other"}});
    }));
    // The texts are read before the click, because the click takes the row and its buttons off the
    // page. A type without a sign of its own, here "unknown", still gets a button, with the
    // general sign.
    const auto buttons = page->FindAll(".chat-refinements__item");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->TextContent(), "💬 Simpler");
    EXPECT_EQ(buttons[1]->TextContent(), "✨ Other");
    page->Click(*buttons[0]);
    EXPECT_EQ(page->TryFind(".chat-refinements"), nullptr);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].Type, Type::Simpler);
    WaitUntil([&] { return !Events().empty(); });
    EXPECT_EQ(Events()[0].Type, ChatRefinementActions::ClickEventType);
    EXPECT_EQ(Events()[0].Target, Type::Simpler);
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
