// The contribution dialogs: the bodies they post, the answers they read, and their two views.
#include <gtest/gtest.h>

#include "ui/community/ContributeHub.h"
#include "ui/community/ErrorReportForm.h"
#include "ui/community/GeneralFeedbackForm.h"
#include "ui/community/ResourceSuggestionForm.h"
#include "ui/community/StakeholderFeedback.h"
#include "ui/community/UseCaseForm.h"
#include "ui/pages/EngagementRig.h"
#include "web/Names.h"

namespace Velmora::UI::Pages::Testing {
namespace {

using namespace UI::Shared::Components::Community;
using Velmora::Components::Testing::DomNode;

// Two badges, so that the order in which they are queued can be checked as well as their number.
constexpr std::string_view kBadges =
    R"({"contributionId":7,"newBadges":[{"badgeKey":"a","name":"A"},{"badgeKey":"b","name":"B"}]})";

class CommunityFormTest : public EngagementRig {
protected:
    // Types each text into the form's fields, in render order, then presses submit.
    void Fill(const std::vector<std::string>& texts) {
        // The selector leaves out select elements, so a form's category is never part of the
        // texts. A wrong count ends only this helper, and the calling test still runs on to its
        // next statement.
        auto fields = Page().FindAll("input, textarea");
        ASSERT_EQ(fields.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) Page().Change(*fields[i], texts[i]);
    }
    void Submit() { Page().Click(Page().Find(".community-modal__submit")); }
    std::vector<SentRequest> Posts(std::string_view path) {
        return RequestsTo("community/" + std::string(path));
    }
    // Empties the queue while reading it, so a second call returns nothing and each round of a
    // loop sees only its own badges.
    std::vector<std::string> Queued() {
        std::vector<std::string> keys;
        std::optional<Velmora::Shared::Models::Gamification::BadgeEarnedResult> badge;
        auto hub = Service<UI::Shared::Services::DataTransferService>();
        while (hub->TryDequeueBadgeNotification(badge)) keys.push_back(badge->BadgeKey);
        return keys;
    }
    // A missing box reads as an empty string, so comparing with an expected text also fails when
    // no error is shown.
    std::string ErrorBox() {
        auto* box = Page().TryFind(".community-modal__error");
        return box ? box->TextContent() : "";
    }
};

TEST_F(CommunityFormTest, ErrorReportSendsTheFieldsAsTypedWithNullsForTheEmptyOnes) {
    Answer("community/error-report", {200, "{}"});
    // Blankness is judged without the white space, but text that is sent keeps it. A correction of
    // three spaces becomes null, while " use 5 mg " goes out with both its spaces.
    const struct {
        std::optional<int> MessageId;
        std::optional<std::string> Initial;
        std::string Description, Correction;
        std::string Body;
    } cases[] = {
        {42, std::nullopt, "  wrong dose  ", "   ",
         R"({"messageId":42,"errorCategory":null,"body":"  wrong dose  ","suggestedCorrection":null})"},
        {std::nullopt, "Outdated", "old", " use 5 mg ",
         R"({"messageId":null,"errorCategory":"Outdated","body":"old","suggestedCorrection":" use 5 mg "})"},
    };
    for (const auto& c : cases) {
        // The parameters are set in the callback, before the first render, so the form starts with
        // the host's message id and category.
        auto form = Page().Render<ErrorReportForm>([&](ErrorReportForm& f) {
            f.MessageId = c.MessageId;
            f.InitialErrorCategory = c.Initial;
        });
        Fill({c.Description, c.Correction});
        Submit();
        // Requests pile up over the rounds, so the last one belongs to this case.
        EXPECT_EQ(Json(Posts("error-report").back().Body), Json(c.Body));
        EXPECT_TRUE(form->IsSubmitted());
        // Takes the finished form off the page, so that the next round's lookups find only the new
        // form's fields and button.
        Page().Remove(*form);
    }
}

TEST_F(CommunityFormTest, ABlankRequiredFieldShowsItsTextAndSendsNothing) {
    const struct {
        // Each case renders a different component type, so the call is wrapped in a function. The
        // lambdas take auto and therefore need the template keyword.
        std::function<void(Velmora::Components::Testing::TestRenderer&)> Render;
        std::vector<std::string> Texts;
        std::string Expected;
    } cases[] = {
        {[](auto& p) { p.template Render<ErrorReportForm>(); },
         {"  ", "fix"},
         "Community.RequiredMessage"},
        {[](auto& p) { p.template Render<GeneralFeedbackForm>(); },
         {"title", " \n "},
         "Community.RequiredMessage"},
        {[](auto& p) { p.template Render<ResourceSuggestionForm>(); },
         {"t", " ", "", "why"},
         "Community.Suggestion.Required"},
        {[](auto& p) { p.template Render<UseCaseForm>(); },
         {"", "how"},
         "Community.UseCase.Required"},
        // Unicode white space: no-break, ideographic and em spaces are blank too.
        {[](auto& p) { p.template Render<ErrorReportForm>(); },
         {"\u00a0\u3000", "fix"},
         "Community.RequiredMessage"},
        {[](auto& p) { p.template Render<UseCaseForm>(); },
         {"title", "\u2003\n"},
         "Community.UseCase.Required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        // A fresh renderer for each case keeps the previous form's fields out of Fill's count and
        // its error out of ErrorBox.
        page.reset();
        Page();
        c.Render(Page());
        Fill(c.Texts);
        Submit();
        EXPECT_EQ(ErrorBox(), Text(c.Expected));
    }
    // Checked once after the loop, so it covers every case: none of the blank forms sent a
    // request.
    EXPECT_TRUE(auth.Server->Requests().empty());
}

TEST_F(CommunityFormTest, TheOtherFormsMapTheirFieldsToTheirBodies) {
    // One answer serves all three forms, whose paths share this beginning. A body of null is
    // accepted as a success.
    Answer("community/", {200, "null"});
    Page().Render<GeneralFeedbackForm>();
    Fill({"  ", " Great app "});
    Submit();
    // A blank title is sent as null here, while the text keeps its outer spaces.
    EXPECT_EQ(Json(Posts("feedback").at(0).Body), Json(R"({"title":null,"body":" Great app "})"));

    page.reset();
    Page().Render<ResourceSuggestionForm>();
    Fill({"", "Renal", "  ", "Useful"});
    Submit();
    // In this form an empty title stays an empty string, and only the blank address becomes null.
    // The two fields follow different rules, so a shared conversion for both would break this
    // body.
    EXPECT_EQ(Json(Posts("suggest-resource").at(0).Body),
              Json(R"({"title":"","topic":"Renal","resourceUrl":null,"body":"Useful"})"));

    page.reset();
    Page().Render<UseCaseForm>();
    Fill({"Rounds", " Quick checks"});
    Submit();
    EXPECT_EQ(Json(Posts("use-case").at(0).Body),
              Json(R"({"title":"Rounds","body":" Quick checks"})"));
}

TEST_F(CommunityFormTest, SuccessQueuesTheAnsweredBadgesInOrderOnceAndThanks) {
    // An empty list, a missing list and a null body all count as success without badges. Only the
    // first case queues anything.
    const struct {
        std::string Body;
        std::vector<std::string> Badges;
    } cases[] = {
        {std::string(kBadges), {"a", "b"}},
        {R"({"contributionId":1,"newBadges":[]})", {}},
        {R"({"contributionId":1})", {}},
        {"null", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        // Every round answers the same path, so the previous round's answer is dropped first.
        ClearAnswers();
        Answer("community/feedback", {200, c.Body});
        page.reset();
        int raised = 0;
        // The subscription lasts for one round and is made before the submit, because the event is
        // raised while the answer is handled.
        auto subscription =
            Service<UI::Shared::Services::DataTransferService>()->OnBadgeEarned.Subscribe(
                [&] { ++raised; });
        auto form = Page().Render<GeneralFeedbackForm>();
        Fill({"", "text"});
        Submit();
        EXPECT_EQ(Queued(), c.Badges);
        // The event is raised once for the whole answer and not once for each badge: two queued
        // badges still give one call, and no badges give none.
        EXPECT_EQ(raised, c.Badges.empty() ? 0 : 1);
        EXPECT_TRUE(form->IsSubmitted());
        EXPECT_NE(Page().TryFind(".community-modal__thanks"), nullptr);
    }
}

TEST_F(CommunityFormTest, FailuresKeepTheEntryViewAndTheFieldsAndLetTheMemberSendAgain) {
    // A status of 200 is not enough: a body that is not JSON counts as a failure, unlike {} or
    // null, which other tests here accept.
    const FakeAnswer failures[] = {{500, ""}, {200, "<html>"}, {0, "", true}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.Status);
        ClearAnswers();
        Answer("community/use-case", failure);
        page.reset();
        auto form = Page().Render<UseCaseForm>();
        // Requests from earlier rounds are still recorded, so the count is taken first. The first
        // submit and the repeat then add exactly two.
        const auto before = Posts("use-case").size();
        Fill({"Rounds", "Checks"});
        Submit();
        EXPECT_EQ(ErrorBox(), Text("Community.SubmitFailed"));
        EXPECT_FALSE(form->IsSubmitted());
        EXPECT_FALSE(form->IsBusy());
        EXPECT_EQ(Page().FindAll("input")[0]->Value(), "Rounds");
        // Nothing is typed again, so this request goes out only if the fields kept their text and
        // the form is no longer busy.
        Submit();
        EXPECT_EQ(Posts("use-case").size(), before + 2);
    }
}

TEST_F(CommunityFormTest, OnlyTheFooterCloseResetsSoTheHeaderCloseKeepsTheThankYouView) {
    Answer("community/error-report", {200, "{}"});
    auto form = Page().Render<ErrorReportForm>(
        [](ErrorReportForm& f) { f.InitialErrorCategory = "Outdated"; });
    EXPECT_EQ(Page().Find("select").Value(), "Outdated");
    // Moves the choice away from the host's value, so that the reset at the end can be told apart
    // from a choice that never changed.
    Page().Change(Page().Find("select"), std::string("Incomplete"));
    Fill({"wrong", ""});
    Submit();
    const std::string dismiss(Velmora::Names::Dialogs::DismissAttribute);
    // Both close buttons carry the dismiss attribute, but this one has no click handler, so
    // closing through it leaves the form's state alone.
    const auto& headerClose = Page().Find(".community-modal__close");
    EXPECT_TRUE(headerClose.HasAttribute(dismiss));
    EXPECT_EQ(headerClose.FindHandler("click"), nullptr) << "the header only dismisses";
    EXPECT_NE(Page().TryFind(".community-modal__thanks"), nullptr);

    // Limiting the selector to the footer matters, because the attribute alone would also match
    // the header's button. A click here runs the reset: the entry view returns, the text is empty
    // and the category is the host's again.
    auto& footerClose = Page().Find(".community-modal__footer [" + dismiss + "]");
    Page().Click(footerClose);
    EXPECT_FALSE(form->IsSubmitted());
    EXPECT_EQ(Page().FindAll("textarea")[0]->Value(), "");
    EXPECT_EQ(Page().Find("select").Value(), "Outdated") << "back to the host's";
}

TEST_F(CommunityFormTest, HubCardsOpenTheirDialogsByTheFormsOwnIds) {
    Page().Render<ContributeHub>();
    for (auto* card : Page().FindAll(".contribute-hub__card")) Page().Click(*card);
    const auto opens = js->CallsTo(Velmora::Names::ScriptFunctions::ShowModal);
    ASSERT_EQ(opens.size(), 3u);
    // The ids are listed in the order of the cards on the page, since the calls are compared by
    // position.
    const std::string_view ids[] = {ResourceSuggestionForm::DefaultModalId,
                                    UseCaseForm::DefaultModalId,
                                    GeneralFeedbackForm::DefaultModalId};
    for (std::size_t i = 0; i < 3; ++i) {
        // The script is given a selector, the id with "#" before it. The check after it makes sure
        // that a dialog with this id is on the page, so the call has something to open.
        EXPECT_EQ(opens[i].Argument<std::string>(0), "#" + std::string(ids[i]));
        EXPECT_NE(Page().TryFind("dialog#" + std::string(ids[i])), nullptr);
    }
}

TEST_F(CommunityFormTest, StakeholderFeedbackTrimsKeepsTheTextOnFailureAndStartsOverAfterThanks) {
    using UI::Shared::Components::Admin::StakeholderFeedback;
    // The first answer is a failure, so the same form instance can be taken through an error, a
    // repeat and the thank-you view.
    Answer("stakeholder-feedback", {500, ""});
    auto form = Page().Render<StakeholderFeedback>();
    auto& submit = Page().Find(".stakeholder-feedback__submit");
    Page().Change(Page().Find("textarea"), std::string("   "));
    EXPECT_TRUE(submit.HasAttribute("disabled"));
    // No-break and ideographic spaces count as blank too. In this form, blank text disables the
    // button, whereas the dialogs accept the click and then show an error.
    Page().Change(Page().Find("textarea"), std::string("\u00a0\u3000"));
    EXPECT_TRUE(Page().Find(".stakeholder-feedback__submit").HasAttribute("disabled"));
    Page().Change(Page().Find("select"), std::string("Usability"));
    Page().Change(Page().Find("textarea"), std::string("  More guidelines \n\u00a0"));
    Page().Click(Page().Find(".stakeholder-feedback__submit"));
    EXPECT_EQ(Page().Find(".stakeholder-feedback__error").TextContent(),
              StakeholderFeedback::FailureText);
    // The box still holds the text as typed after the failure. Trimming applies to what is sent
    // and must not alter what the member sees.
    EXPECT_EQ(Page().Find("textarea").Value(), "  More guidelines \n\u00a0");

    ClearAnswers();
    // This body is not JSON and the form still reports success, so only the status decides here,
    // unlike in the use case form.
    Answer("stakeholder-feedback", {200, "not read"});
    Page().Click(Page().Find(".stakeholder-feedback__submit"));
    // The repeat sends the kept text with its outer white space removed, including the no-break
    // space at the end, which an ASCII-only trim would leave behind.
    EXPECT_EQ(Json(Posts("stakeholder-feedback").back().Body),
              Json(R"({"topic":"Usability","body":"More guidelines","messageId":null})"));
    EXPECT_TRUE(form->IsSubmitted());
    // In the thank-you view this button starts a new entry. The topic goes back to General instead
    // of keeping the Usability chosen before, and the text is emptied.
    Page().Click(Page().Find(".stakeholder-feedback button"));
    EXPECT_EQ(Page().Find("select").Value(), "General");
    EXPECT_EQ(Page().Find("textarea").Value(), "");
}

}  // namespace
}  // namespace Velmora::UI::Pages::Testing
