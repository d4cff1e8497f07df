// The agreement page: the reading gate, the acceptance with its forced token refresh, the
// read-only view of an accepted agreement, and a page whose agreement did not load.
#include <gtest/gtest.h>

#include "ui/pages/Agreement.h"
#include "ui/pages/PagesRig.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages::Testing {
namespace {

// A null dateAgreed makes this an agreement still to be accepted. The id 7 reappears in the accept
// path that the tests script and count, so the two must change together.
constexpr std::string_view kAgreement =
    R"({"agreementId":7,"title":"Member Terms","effectiveDate":"2026-01-15T00:00:00Z",)"
    R"("htmlContent":"<p>Read <b>all</b></p>","dateAgreed":null})";

// Scripts a signed-in member who has not accepted yet. A test that needs another answer calls
// Answer again for the same path before Open, because rendering the page starts the load.
class AgreementTest : public PagesRig {
protected:
    AgreementTest() {
        SignIn(R"("agreements_accepted":"false")");
        Answer("agreement/required", 200, std::string(kAgreement));
        Answer("agreement/accept/7", 200);
        // The refresh fails by default, so every test that accepts also shows that the page moves
        // on without a new token.
        Answer("auth/refresh", 500);
        // Starting at "agreement" makes the outcome visible in the path: it becomes empty after an
        // acceptance and stays as it is after a refusal.
        navigation->NavigateTo("agreement");
    }
    std::shared_ptr<Agreement> Open() { return Page().Render<Agreement>(); }
    void ScriptAnswers(bool bottom, double percent) {
        boost::json::object info{{"bottom", bottom}, {"percent", percent}};
        js->Setup(std::string(Names::ScriptFunctions::AgreementScrollPosition)).ReturnsJson(info);
    }
    // The event carries no position, so the page can learn it only from the script. The script's
    // answer must therefore be set before the event is dispatched.
    void Scroll(bool bottom, double percent = 50) {
        ScriptAnswers(bottom, percent);
        Page().Dispatch(Page().Find("#" + std::string(Names::ElementIds::AgreementContent)),
                        "scroll", Velmora::Components::EventArgs{});
    }
    Velmora::Components::Testing::DomNode& Checkbox() {
        return Page().Find("#" + std::string(Names::ElementIds::AgreementCheckbox));
    }
    Velmora::Components::Testing::DomNode& Accept() { return Page().Find(".agreement-accept"); }
};

TEST_F(AgreementTest, ScrollingToTheEndGatesTheCheckboxAndTheCheckboxGatesTheButton) {
    Open();
    EXPECT_TRUE(Checkbox().HasAttribute("disabled"));
    EXPECT_TRUE(Accept().HasAttribute("disabled"));
    // The server's markup is handed over as an attribute of a dedicated element, so it is compared
    // as one raw string and not as child nodes.
    EXPECT_EQ(
        Page().Find(Names::ServerHtml::Element).GetAttribute(Names::ServerHtml::HtmlAttribute),
        "<p>Read <b>all</b></p>");
    // The label uses the title in lower case: "Member Terms" becomes "member terms", while the
    // heading keeps its capitals.
    EXPECT_EQ(Page().Find("label").TextContent(), "I have read and agree to the member terms");
    EXPECT_EQ(Page().Find("h1").TextContent(), "Member Terms");

    Scroll(true, 100);
    EXPECT_FALSE(Checkbox().HasAttribute("disabled"));
    // One scroll event gives one progress call, whose second argument is the percentage the script
    // reported, here 100.
    const auto progress = js->CallsTo(Names::ScriptFunctions::AgreementScrollProgress);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].Argument<double>(1), 100);
    Page().Change(Checkbox(), true);
    EXPECT_FALSE(Accept().HasAttribute("disabled"));

    Scroll(false, 60);  // back up: both disabled, the tick kept
    EXPECT_TRUE(Checkbox().HasAttribute("disabled"));
    EXPECT_TRUE(Accept().HasAttribute("disabled"));
    // The box is not ticked again here. The button opens at once because it needs both the end of
    // the text and the tick, and the tick survived the scroll back.
    Scroll(true, 100);
    EXPECT_FALSE(Accept().HasAttribute("disabled"));
}

TEST_F(AgreementTest, AcceptingPostsRefreshesTheTokenAndOpensTheStartPage) {
    Open();
    Scroll(true, 100);
    Page().Change(Checkbox(), true);
    Page().Click(Accept());
    // The post, the refresh and the navigation follow one another after the click, so the queue is
    // drained before anything is checked.
    Page().RunUntilIdle();
    EXPECT_EQ(RequestsTo("agreement/accept/7").size(), 1u);
    EXPECT_EQ(RequestsTo("agreement/accept/7")[0].Body, "");
    // The forced refresh was sent although the stored token has not expired; its failure does
    // not stop the way to the start page.
    EXPECT_EQ(RequestsTo("auth/refresh").size(), 1u);
    EXPECT_EQ(Path(), "");
}

TEST_F(AgreementTest, ARefusedAcceptanceLeavesTheMemberOnThePage) {
    // Replaces the fixture's 200 for this path. The refusal must stop the sequence before the
    // refresh, which is why zero refresh requests are expected below.
    Answer("agreement/accept/7", 400);
    Open();
    Scroll(true, 100);
    Page().Change(Checkbox(), true);
    Page().Click(Accept());
    Page().RunUntilIdle();
    EXPECT_EQ(Path(), "agreement");
    EXPECT_EQ(RequestsTo("auth/refresh").size(), 0u);
    // The tick and the scroll position still count after a refusal, so the member can press the
    // button again.
    EXPECT_FALSE(Accept().HasAttribute("disabled"));
}

TEST_F(AgreementTest, WithoutAnAgreementNothingCanBeAccepted) {
    // The request succeeds but its body is the literal null, so the page has no agreement to show
    // and the label falls back to a general wording.
    Answer("agreement/required", 200, "null");
    auto agreement = Open();
    Scroll(true, 100);
    EXPECT_TRUE(Checkbox().HasAttribute("disabled"));
    EXPECT_EQ(Page().Find("label").TextContent(), "I have read and agree to the agreement");
    EXPECT_NE(Page().Html().find("Loading the agreement"), std::string::npos);
    // The disabled checkbox keeps a member from getting this far, so the method is called directly
    // to check its own guard. An id of zero standing in for the missing agreement would show up as
    // a request to agreement/accept/0.
    agreement->RunDetached([agreement] { return agreement->SubmitAgreement(); }, "submitting");
    Page().RunUntilIdle();
    EXPECT_TRUE(RequestsTo("agreement/accept/0").empty());
    EXPECT_TRUE(Page().Errors().empty());
}

TEST_F(AgreementTest, AnAcceptedAgreementIsReadOnlyWithItsDate) {
    // Signs in again over the fixture's "false" claim, so that the token and the dateAgreed of the
    // answer both say accepted.
    SignIn(R"("agreements_accepted":"true")");
    Answer("agreement/required", 200,
           R"({"agreementId":7,"title":"Member Terms","effectiveDate":"2026-01-15T00:00:00Z",)"
           R"("htmlContent":"<p>x</p>","dateAgreed":"2026-02-03T10:00:00Z"})");
    Open();
    EXPECT_EQ(Page().TryFind("select"), nullptr) << "no language selector";
    EXPECT_EQ(Page().TryFind(".agreement-acceptance"), nullptr);
    EXPECT_EQ(Page().TryFind(".agreement-instruction"), nullptr);
    // The two dates use different formats: 2026-02-03 is shown short with the month first, as
    // 2/3/26, while the effective date is written out as 15 January 2026.
    EXPECT_EQ(Page().Find(".agreement-agreed-on").TextContent(),
              "You accepted this agreement on 2/3/26.");
    EXPECT_EQ(Page().Find(".agreement-effective").TextContent(), "Effective 15 January 2026");
}

}  // namespace
}  // namespace Velmora::Desktop::Components::Pages::Testing
