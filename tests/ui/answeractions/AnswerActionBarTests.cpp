/*
 * Drives the answer action bar through clicks in a rendered page and checks what leaves it: calls
 * to the page script, request bodies kept by the dev server and engagement events. Each test
 * renders a message with Show, clicks, waits for the asynchronous handler to finish and then
 * compares these records with the expected ones. The records pile up during a test, so checks use
 * either running totals or a call index taken beforehand. A bar is removed before the next one is
 * shown, which keeps selectors from matching the old one.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ui/answeractions/AnswerActionsFixture.h"
#include "ui/answers/AnswerActionBar.h"
#include "ui/answers/CitationList.h"
#include "ui/community/ErrorReportForm.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;
using Velmora::Shared::Services::ApiRoutes;
namespace Functions = Velmora::Names::ScriptFunctions;

// One citation with all its parts, so a test can tell the raw text (with the tag) from the
// prepared text (with "[1]" in its place).
constexpr const char* CitedText =
    R"(Take it with meals <citation title="Guide" resource="12" page="4">with food</citation>.)";

class AnswerActionBarTest : public Answers::Testing::AnswerActionsFixture {
protected:
    // The defaults are a closed menu and a working clipboard. A test that needs another answer
    // sets the function up again.
    void SetUp() override {
        AnswerActionsFixture::SetUp();
        js->Setup(std::string(Functions::IsMenuOpen)).Returns(false);
        js->Setup(std::string(Functions::CopyToClipboard)).Returns(true);
    }

    // Replaces message and bar, which Settle and the later checks read, so it has to run before
    // any click. The citations are parsed from the same text the message carries.
    std::shared_ptr<AnswerActionBar> Show(std::optional<int> messageId,
                                          std::string text = CitedText) {
        message = std::make_shared<MessageDTO>(MessageRole::Assistant, text);
        message->MessageId = messageId;
        bar = page->Render<AnswerActionBar>([&](AnswerActionBar& shown) {
            shown.Message = message;
            shown.Citations = CitationList::Parse(text);
        });
        return bar;
    }

    // Clicks and waits until the handler has ended: the bar renders once when the handler first
    // waits and once more when it ends.
    void Settle(const Velmora::Components::Testing::DomNode& node) {
        // Taken before the click because the first of the two renders can happen inside it. From a
        // count of 1 the wait ends at 3.
        const int before = page->RenderCount(*bar);
        page->Click(node);
        WaitUntil([&] { return page->RenderCount(*bar) >= before + 2; });
    }

    // The count is the total for the route so far in the test, not the number of requests this
    // click adds.
    void ClickUntil(const char* selector, const Velmora::Shared::Services::ApiRoute& route,
                    std::size_t count) {
        Settle(page->Find(selector));
        EXPECT_EQ(Bodies(route).size(), count);
    }

    // Names in call order, starting at index from; passing an earlier js->Calls().size() leaves
    // out what was called before that point.
    std::vector<std::string> ScriptCalls(std::size_t from = 0) const {
        std::vector<std::string> names;
        for (std::size_t i = from; i < js->Calls().size(); ++i)
            names.push_back(js->Calls()[i].Identifier);
        return names;
    }

    // The calls of one function made since the call count was `from`.
    std::vector<Velmora::Components::Testing::FakeJSRuntime::Call> CallsSince(
        std::size_t from, std::string_view name) const {
        std::vector<Velmora::Components::Testing::FakeJSRuntime::Call> calls;
        for (std::size_t i = from; i < js->Calls().size(); ++i)
            if (js->Calls()[i].Identifier == name) calls.push_back(js->Calls()[i]);
        return calls;
    }

    std::shared_ptr<MessageDTO> message;
    std::shared_ptr<AnswerActionBar> bar;
};

// Walks one bar through six feedback requests, so each step starts from the choice the previous
// step left. The thumbs-down button depends on the script's answer about the menu: closed, it
// opens the menu; open, it clears the feedback.
TEST_F(AnswerActionBarTest, RecordsEachFeedbackPressWithTheDeclaredNames) {
    Show(41);
    const auto& feedback = ApiRoutes::ChatSubmitFeedback;
    ClickUntil(".answer-actions__up", feedback, 1);
    EXPECT_NE(page->TryFind(".answer-actions__up.answer-actions__button--selected"), nullptr);
    ClickUntil(".answer-actions__up", feedback, 2);  // a second press clears
    EXPECT_EQ(bar->CurrentFeedback, AnswerActionBar::FeedbackType::NoFeedback);

    // A plain Click, as opening the menu sends no feedback; the total is still 2 afterwards.
    page->Click(page->Find(".answer-actions__down"));  // menu closed: it only opens
    EXPECT_EQ(js->CallsTo(Functions::OpenMenu).size(), 1u);
    const auto items = page->FindAll(".answer-actions__menu[role=menu] button");
    ASSERT_EQ(items.size(), 9u);  // five kinds, then the four exports
    Settle(*items[1]);
    // The buttons are looked up again because the first pick rendered the bar anew, and the
    // pointers in items belong to the earlier tree. Picking the same kind twice sends -3 twice and
    // keeps it selected, unlike thumbs up, where a second press sends null.
    Settle(*page->FindAll(".answer-actions__menu[role=menu] button")[1]);  // the same kind again
    EXPECT_TRUE(bar->IsAnyNegative());
    EXPECT_NE(page->TryFind(".answer-actions__down.answer-actions__button--selected"), nullptr);
    EXPECT_NE(page->TryFind(".answer-actions__item--selected .answer-actions__check"), nullptr);
    // Total 5: two presses of thumbs up, two picks from the menu and this one, which replaces the
    // negative choice.
    ClickUntil(".answer-actions__up", feedback, 5);
    EXPECT_EQ(page->TryFind(".answer-actions__down.answer-actions__button--selected"), nullptr);

    js->Setup(std::string(Functions::IsMenuOpen)).Returns(true);  // open: thumbs down clears
    ClickUntil(".answer-actions__down", feedback, 6);
    // The bodies are compared as raw text in arrival order, so field order and an explicit null
    // for cleared feedback are part of the check.
    EXPECT_EQ(Bodies(feedback), (std::vector<std::string>{
                                    R"({"MessageId":41,"Feedback":1})",
                                    R"({"MessageId":41,"Feedback":null})",
                                    R"({"MessageId":41,"Feedback":-3})",
                                    R"({"MessageId":41,"Feedback":-3})",
                                    R"({"MessageId":41,"Feedback":1})",
                                    R"({"MessageId":41,"Feedback":null})",
                                }));
    EXPECT_EQ(js->CallsTo(Functions::CloseMenu).size(), 3u);
}

// Feedback is shown without depending on the server's consent: a message without an id still sends
// its request, with a null id, and a 500 does not take the selection back.
TEST_F(AnswerActionBarTest, FeedbackOfAnUnnumberedAnswerOrARefusedRequestStaysShown) {
    auto unnumbered = Show(std::nullopt);
    ClickUntil(".answer-actions__up", ApiRoutes::ChatSubmitFeedback, 1);
    EXPECT_EQ(Bodies(ApiRoutes::ChatSubmitFeedback)[0], R"({"MessageId":null,"Feedback":1})");
    EXPECT_EQ(page->TryFind(".error-report"), nullptr);  // no report form without an id
    page->Remove(*unnumbered);

    Server().Force(Key(ApiRoutes::ChatSubmitFeedback), 500);
    Show(7);
    Settle(page->Find(".answer-actions__up"));
    // One request from the unnumbered answer and one refused; the count runs across both bars.
    EXPECT_EQ(Requests(ApiRoutes::ChatSubmitFeedback), 2);
    EXPECT_EQ(bar->CurrentFeedback, AnswerActionBar::FeedbackType::Positive);
}

// Copy, text and PDF get the prepared text, while Word gets the raw text together with the parsed
// citations, so it can place them itself.
TEST_F(AnswerActionBarTest, CopiesAndExportsThePreparedOrRawText) {
    Show(41);
    page->Click(page->Find(".answer-actions__copy"));
    page->Click(page->Find(".answer-actions__export-text"));
    page->Click(page->Find(".answer-actions__export-word"));
    // Set up before the click so that this export fails. The failed call is still recorded, which
    // lets the checks below read its arguments.
    js->Setup(std::string(Functions::DownloadPdf)).Fails("no fonts");
    page->Click(page->Find(".answer-actions__export-pdf"));

    const auto copy = js->CallsTo(Functions::CopyToClipboard);
    ASSERT_EQ(copy.size(), 1u);
    const auto prepared = copy[0].Argument<std::string>(0);
    EXPECT_NE(prepared.find("[1]"), std::string::npos) << prepared;
    EXPECT_EQ(prepared.find("<citation"), std::string::npos) << prepared;

    const auto text = js->CallsTo(Functions::DownloadText).at(0);
    EXPECT_EQ(text.Argument<std::string>(0), prepared);
    EXPECT_EQ(text.Argument<std::string>(2), AnswerActionBar::TextMimeType);
    const auto word = js->CallsTo(Functions::DownloadWord).at(0);
    EXPECT_EQ(word.Argument<std::string>(0), CitedText);
    EXPECT_EQ(boost::json::serialize(word.Arguments.at(1)),
              R"([{"title":"Guide","page":4,"quote":"with food"}])");
    EXPECT_EQ(js->CallsTo(Functions::DownloadPdf).at(0).Argument<std::string>(0), prepared);

    const std::regex name(R"(answer-export-\d{4}-\d{2}-\d{2}-\d{4}\.(txt|docx|pdf))");
    const std::string names[] = {
        text.Argument<std::string>(1), word.Argument<std::string>(2),
        js->CallsTo(Functions::DownloadPdf).at(0).Argument<std::string>(1)};
    for (const auto& fileName : names) EXPECT_TRUE(std::regex_match(fileName, name)) << fileName;
    // Cutting four characters removes ".txt" and ".pdf", leaving stems that must be equal. The
    // ".docx" name is left out because its ending is five characters long.
    EXPECT_EQ(names[0].substr(0, names[0].size() - 4), names[2].substr(0, names[2].size() - 4));

    // The failed PDF: one failure notice, and the menu closed after it (three closes in all).
    const auto notices = js->CallsTo(Functions::ShowNotification);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Argument<std::string>(0), AnswerActionBar::PdfFailedNotice);
    EXPECT_EQ(notices[0].Argument<std::string>(1), AnswerActionBar::ErrorKind);
    EXPECT_EQ(ScriptCalls().back(), Functions::CloseMenu);
    EXPECT_EQ(js->CallsTo(Functions::CloseMenu).size(), 3u);

    // Events reach the server apart from the clicks, so the test waits for four: one copy and
    // three exports, the failed PDF included.
    WaitUntil([&] { return Events().size() >= 4; });
    std::multiset<std::string> events;  // reports may arrive in any order
    // A copy has no target and becomes "answer_copy/", while a text export becomes
    // "answer_export/text". The multiset keeps duplicates, so an event sent twice would show.
    for (const auto& event : Events()) events.insert(event.Type + "/" + event.Target);
    EXPECT_EQ(events, (std::multiset<std::string>{"answer_copy/", "answer_export/text",
                                                  "answer_export/word", "answer_export/pdf"}));
}

// With an empty text the handlers stop before any script call, so even the menu is not closed.
TEST_F(AnswerActionBarTest, EmptyAnswerOffersNothing) {
    Show(41, "");
    page->Click(page->Find(".answer-actions__copy"));
    page->Click(page->Find(".answer-actions__export-text"));
    EXPECT_TRUE(js->CallsTo(Functions::CopyToClipboard).empty());
    EXPECT_TRUE(js->CallsTo(Functions::DownloadText).empty());
    EXPECT_TRUE(js->CallsTo(Functions::CloseMenu).empty());
}

TEST_F(AnswerActionBarTest, SharesTheLinkOrSaysWhyNot) {
    // One reply of the share route and its outcome. An empty copied means the clipboard is not
    // touched; an empty notice means no notification is shown, as with a 200 reply that carries no
    // address.
    struct Case {
        const char* name;
        std::optional<int> messageId;
        std::function<void()> force;
        std::optional<std::string> copied;
        std::string notice;
    };
    // Key returns a temporary; the const reference keeps it alive until the test ends, so the
    // lambda that captures it can use it later.
    const std::string& route = Key(ApiRoutes::ChatShareCreate);
    const Case cases[] = {
        {"success", 41, [] {}, "https://share.velmora.example/a/t41",
         std::string(AnswerActionBar::ShareSucceededNotice)},
        {"refused", 41, [&] { Server().Force(route, 500); }, std::nullopt,
         std::string(AnswerActionBar::ShareFailedNotice)},
        {"no address", 41, [&] { ForceBody(ApiRoutes::ChatShareCreate, 200, R"({"token":"x"})"); },
         std::nullopt, ""},
        {"broken answer", 41, [&] { ForceBody(ApiRoutes::ChatShareCreate, 200, "{"); },
         std::nullopt, std::string(AnswerActionBar::ShareErrorPrefix)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Script calls add up over the cases, so each case looks just at those made after this
        // index.
        const auto from = js->Calls().size();
        c.force();
        Show(c.messageId);
        page->Click(page->Find(".answer-actions__share"));
        // Success and failure both close the menu, which makes that call the sign that the handler
        // has got through its copy and notice.
        WaitUntil([&] { return !CallsSince(from, Functions::CloseMenu).empty(); });
        const auto copies = CallsSince(from, Functions::CopyToClipboard);
        EXPECT_EQ(copies.empty() ? std::nullopt
                                 : std::optional<std::string>(copies[0].Argument<std::string>(0)),
                  c.copied);
        const auto notices = CallsSince(from, Functions::ShowNotification);
        if (c.notice.empty()) {
            EXPECT_TRUE(notices.empty());
        } else {
            ASSERT_EQ(notices.size(), 1u);
            // Compared by its beginning because the broken reply is expected to give an error
            // prefix that further text may follow.
            EXPECT_TRUE(notices[0].Argument<std::string>(0).starts_with(c.notice))
                << notices[0].Argument<std::string>(0);
        }
        page->Remove(*bar);
    }
    EXPECT_EQ(Bodies(ApiRoutes::ChatShareCreate).at(0), R"({"messageId":41})");
    // Four cases with one click each must yield at least four events, so failed shares are
    // reported as well.
    WaitUntil([&] { return Events().size() >= 4; });
    for (const auto& event : Events()) EXPECT_EQ(event.Target, AnswerActionBar::ShareTarget);

    // Neither 0 nor a missing id can be shared: no request goes out and the menu stays as it is.
    for (const std::optional<int> id : {std::optional<int>(0), std::optional<int>()}) {
        // Clears the requests counted in the cases above, so that 0 can be expected below.
        Server().Control("POST", "/test-control/reset");
        const auto from = js->Calls().size();
        Show(id);
        page->Click(page->Find(".answer-actions__share"));
        // Nothing is expected to happen here, so there is no condition to wait for; pending work
        // is run to its end instead.
        page->RunUntilIdle();
        EXPECT_EQ(Requests(ApiRoutes::ChatShareCreate), 0);
        EXPECT_TRUE(CallsSince(from, Functions::CloseMenu).empty());
        page->Remove(*bar);
    }
}

// The kind picked in the menu must arrive as the preselected category of the report form, and the
// message id must be part of the dialog's element id.
TEST_F(AnswerActionBarTest, OpensTheErrorReportWithTheChosenKind) {
    Show(41);
    Settle(*page->FindAll(".answer-actions__menu[role=menu] button")[2]);
    // Taken after the pick, so the list below holds just the calls of the report click: the menu
    // closes before the modal opens.
    const auto from = js->Calls().size();
    page->Click(page->Find(".answer-actions__report"));
    EXPECT_EQ(ScriptCalls(from), (std::vector<std::string>{std::string(Functions::CloseMenu),
                                                           std::string(Functions::ShowModal)}));
    EXPECT_EQ(js->CallsTo(Functions::ShowModal)[0].Argument<std::string>(0),
              "#error-report-message-41");
    page->Find("dialog#error-report-message-41");
    EXPECT_EQ(
        page->Find("#error-report-message-41-category option[selected]").GetAttribute("value"),
        "Irrelevant");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
