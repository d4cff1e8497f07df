/*
 * Checks the tabs that switch an answer between its full text and derived versions made by the
 * server. Show renders the switcher with a callback that collects its mode changes, and Choose
 * clicks a tab and waits for the switch to finish. The tests then compare the collected changes,
 * the number of transform requests and the engagement events. Together they pin down when the
 * server is asked, when an earlier result is reused and what remains after a failure.
 */
#include <gtest/gtest.h>

#include <set>

#include "ui/answeractions/AnswerActionsFixture.h"
#include "ui/answers/AnswerModeSwitcher.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using Mode = AnswerModeSwitcher::Mode;
using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;
using Velmora::Shared::Services::ApiRoutes;

class AnswerModeSwitcherTest : public Answers::Testing::AnswerActionsFixture {
protected:
    // The callback appends to changes, which is not emptied here; a test that shows several
    // switchers clears it itself.
    std::shared_ptr<AnswerModeSwitcher> Show(std::optional<int> messageId, bool streaming = false,
                                             std::string text = "The full answer") {
        message = std::make_shared<MessageDTO>(MessageRole::Assistant, std::move(text));
        message->MessageId = messageId;
        return page->Render<AnswerModeSwitcher>([&](AnswerModeSwitcher& switcher) {
            switcher.Message = message;
            switcher.IsStreaming = streaming;
            switcher.OnModeChanged =
                Velmora::Components::EventCallback<AnswerModeSwitcher::AnswerModeChange>(
                    [this](const AnswerModeSwitcher::AnswerModeChange& change) {
                        changes.push_back(change);
                        return Runtime::CompletedTask();
                    });
        });
    }

    // Clicks a tab and waits until the switch has ended (no tab is busy any more).
    void Choose(Mode mode) {
        // The enum value doubles as the tab's position, so the enum and the tabs must keep the
        // same order. A mode whose tab is missing makes at() throw.
        page->Click(*page->FindAll(".answer-modes__tab").at(static_cast<std::size_t>(mode)));
        // A switch that needs no request shows no spinner at this point, and the wait ends at
        // once.
        WaitUntil([&] { return page->TryFind(".answer-modes__spinner") == nullptr; });
    }

    std::string Selected() {
        return page->Find(".answer-modes__tab[aria-selected=true]").TextContent();
    }

    std::shared_ptr<MessageDTO> message;
    std::vector<AnswerModeSwitcher::AnswerModeChange> changes;
};

// Four clicks lead to three changes and one request: the first takeaways text is fetched, the full
// answer comes from the message, the second takeaways text is the kept one, and the last click is
// on the current tab.
TEST_F(AnswerModeSwitcherTest, FetchesADerivedModeOnceAndReturnsWithoutARequest) {
    Show(41);
    Choose(Mode::KeyTakeaways);
    Choose(Mode::FullAnswer);
    Choose(Mode::KeyTakeaways);
    Choose(Mode::KeyTakeaways);  // the current tab: nothing happens
    EXPECT_EQ(Requests(ApiRoutes::ResponseTransform), 1);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].NewMode, Mode::KeyTakeaways);
    EXPECT_NE(changes[0].Text.find("Key takeaways"), std::string::npos);
    EXPECT_EQ(changes[1],
              (AnswerModeSwitcher::AnswerModeChange{Mode::FullAnswer, "The full answer"}));
    // Equal in mode and text, although no second request was made: the fetched text was kept.
    EXPECT_EQ(changes[2], changes[0]);
    EXPECT_EQ(Selected(), "Key takeaways");

    WaitUntil([&] { return Events().size() >= 3; });
    const auto events = Events();
    EXPECT_EQ(events.size(), 3u);
    // Reports travel on their own, so they may arrive in any order.
    std::multiset<std::string> payloads;
    for (const auto& event : events) {
        EXPECT_EQ(event.Type, AnswerModeSwitcher::ModeChangeEventType);
        payloads.insert(event.Target + " " + event.Payload);
    }
    // Takeaways were entered twice from the full answer and left once. The click on the current
    // tab adds no event.
    EXPECT_EQ(payloads.count(R"(KeyTakeaways {"From":"FullAnswer","To":"KeyTakeaways"})"), 2u);
    EXPECT_EQ(payloads.count(R"(FullAnswer {"From":"KeyTakeaways","To":"FullAnswer"})"), 1u);
}

// Each case makes one transform fail in its own way and expects its own error text, with the full
// answer still current and no change reported.
TEST_F(AnswerModeSwitcherTest, AFailedTransformKeepsThePreviousModeAndAsksAgainLater) {
    struct Case {
        const char* name;
        std::optional<int> messageId;
        std::function<void()> force;
        std::string_view error;
        // Requests made by the first attempt; without a server id the switcher gives up before
        // asking.
        int requests;
    };
    const Case cases[] = {
        {"no server id", std::nullopt, [] {}, AnswerModeSwitcher::NoMessageIdText, 0},
        {"refused", 41, [] { Server().Force(Key(ApiRoutes::ResponseTransform), 500); },
         AnswerModeSwitcher::RefusedText, 1},
        {"null answer", 41, [&] { ForceBody(ApiRoutes::ResponseTransform, 200, "null"); },
         AnswerModeSwitcher::EmptyResultText, 1},
        {"blank text", 41,
         [&] {
             ForceBody(ApiRoutes::ResponseTransform, 200,
                       R"({"mode":"study","text":"  \n","cached":false})");
         },
         AnswerModeSwitcher::EmptyResultText, 1},
        {"malformed", 41, [&] { ForceBody(ApiRoutes::ResponseTransform, 200, "{\"text\":"); },
         AnswerModeSwitcher::FailedText, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the server's counts back to zero, so each case can expect its own totals.
        Server().Control("POST", "/test-control/reset");
        changes.clear();
        c.force();
        auto switcher = Show(c.messageId);
        Choose(Mode::Study);
        EXPECT_EQ(page->Find(".answer-modes__error[role=alert]").TextContent(), c.error);
        EXPECT_EQ(switcher->CurrentMode(), Mode::FullAnswer);
        EXPECT_TRUE(changes.empty());
        EXPECT_EQ(Requests(ApiRoutes::ResponseTransform), c.requests);
        // The forced reply served the first request, so the second gets the normal answer, clears
        // the error and enters the mode. Without an id there is nothing to ask, so the retry is
        // left out.
        if (c.messageId) {
            Choose(Mode::Study);  // nothing was cached: the server is asked again
            EXPECT_EQ(Requests(ApiRoutes::ResponseTransform), 2);
            EXPECT_EQ(page->TryFind(".answer-modes__error"), nullptr);
            EXPECT_EQ(switcher->CurrentMode(), Mode::Study);
        }
        page->Remove(*switcher);
    }
    WaitUntil([&] { return Events().size() >= 2; });  // the last case's two selections
    // Arrival order does not matter here: the failed attempt left the full answer current, so both
    // selections report the same step from FullAnswer to Study.
    EXPECT_EQ(Events()[0].Payload, R"({"From":"FullAnswer","To":"Study"})");
}

// Covers four states in turn, each with a switcher of its own: streaming, blank text, and the
// handout tab switched off and on.
TEST_F(AnswerModeSwitcherTest, StreamingBlankAndHandoutStates) {
    auto streaming = Show(41, /*streaming=*/true);
    for (const auto* tab : page->FindAll(".answer-modes__tab"))
        EXPECT_TRUE(tab->HasAttribute("disabled"));
    const auto spinners = page->FindAll(".answer-modes__spinner");
    ASSERT_EQ(spinners.size(), 1u);
    EXPECT_NE(page->FindAll(".answer-modes__tab")[0]->TextContent().find("Full answer"),
              std::string::npos);
    // A click on a disabled tab must not reach the server.
    page->Click(*page->FindAll(".answer-modes__tab")[1]);
    EXPECT_EQ(Requests(ApiRoutes::ResponseTransform), 0);
    page->Remove(*streaming);

    // Text made of whitespace counts as no answer, so the whole switcher is absent.
    auto blank = Show(41, false, " \n ");
    EXPECT_EQ(page->TryFind(".answer-modes"), nullptr);
    page->Remove(*blank);

    // The flag is set before rendering; without the handout tab three tabs remain.
    flags->PatientHandoutOn = false;
    auto desktop = Show(41);
    EXPECT_EQ(page->FindAll(".answer-modes__tab").size(), 3u);
    page->Remove(*desktop);

    flags->PatientHandoutOn = true;
    js->Setup(std::string(Names::ScriptFunctions::PrintHandout)).Fails("no printer");
    auto handout = Show(41);
    // The print button belongs to the handout mode, so it is absent until that tab is chosen.
    EXPECT_EQ(page->TryFind(".answer-modes__print"), nullptr);
    Choose(Mode::PatientHandout);
    page->Click(page->Find(".answer-modes__print"));
    const auto prints = js->CallsTo(Names::ScriptFunctions::PrintHandout);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].Argument<int>(0), 41);
    EXPECT_TRUE(page->Errors().empty());  // a failed print is swallowed
    // Two events are due, the mode change and the print, in either order. The print is reported
    // even though the printer call failed.
    WaitUntil([&] { return Events().size() >= 2; });
    const auto events = Events();
    EXPECT_TRUE(events[0].Type == AnswerModeSwitcher::PrintEventType ||
                events[1].Type == AnswerModeSwitcher::PrintEventType);
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
