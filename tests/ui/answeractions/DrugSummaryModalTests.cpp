/*
 * Checks the drug label dialog from the side of the page script, and its formatting functions on
 * their own. Open renders the dialog and picks up the callback it registered; Ask then calls that
 * callback with a name, so Open has to come first. The answer arrives after Ask has returned, and
 * WaitLoaded bridges that gap. The page's fake clock drives both the registration retries and the
 * held answer, so a test decides exactly when each of them happens.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ui/answeractions/AnswerActionsFixture.h"
#include "ui/answers/DrugSummaryModal.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using namespace std::chrono_literals;
using Velmora::Shared::Services::ApiRoutes;
namespace Functions = Velmora::Names::ScriptFunctions;

class DrugSummaryModalTest : public Answers::Testing::AnswerActionsFixture {
protected:
    std::shared_ptr<DrugSummaryModal> Open() {
        auto modal = page->Render<DrugSummaryModal>();
        const auto registrations = js->CallsTo(Functions::RegisterDrugSummary);
        // The last registration belongs to the dialog just opened, as the script's call list also
        // holds those of earlier ones. Without any registration the callback keeps its former
        // value.
        if (!registrations.empty()) callback = registrations.back().CallbackArgument(0);
        return modal;
    }

    // The page script asks for a drug, as a drug mention in an answer does.
    void Ask(const std::string& name) {
        Run(js->InvokeCallbackAsync(callback, std::string(Names::CallbackMethods::ShowDrugSummary),
                                    name));
        // Settles the page but does not wait for the answer: right after Ask a test can still find
        // the loading element.
        page->RunUntilIdle();
    }

    void WaitLoaded() {
        // Waits for an element to be absent, so it is of use only after an Ask has drawn it;
        // before that it would end at once.
        WaitUntil([&] { return page->TryFind(".drug-summary__loading") == nullptr; });
    }

    std::string Title() { return page->Find(".drug-summary__title").TextContent(); }

    std::uint64_t callback = 0;
};

TEST_F(DrugSummaryModalTest, RegistersAgainUntilThePageIsReadyButNoMoreThanEightTimes) {
    // With registration failing each time, the number of attempts depends on the clock and the
    // limit alone.
    js->Setup(std::string(Functions::RegisterDrugSummary)).Fails("not ready");
    auto modal = Open();
    EXPECT_EQ(modal->RegistrationAttempts(), 1);
    // 249 ms and then 1 ms more pin the retry to 250 ms: not earlier, and not later.
    page->AdvanceTime(249ms);
    EXPECT_EQ(modal->RegistrationAttempts(), 1);
    page->AdvanceTime(1ms);
    EXPECT_EQ(modal->RegistrationAttempts(), 2);
    // Two attempts are done by now, so ten more steps would make twelve if there were no limit.
    // Single steps give each failed attempt the chance to schedule the next.
    for (int i = 0; i < 10; ++i) page->AdvanceTime(250ms);
    EXPECT_EQ(modal->RegistrationAttempts(), DrugSummaryModal::MaxRegistrationAttempts);

    auto second = Open();  // removed before its retry: unregisters, tries no more
    page->Remove(*second);
    // The retry of the removed dialog would fall due now; its count must stay at one.
    page->AdvanceTime(250ms);
    EXPECT_EQ(second->RegistrationAttempts(), 1);
    EXPECT_EQ(js->CallsTo(Functions::UnregisterDrugSummary).size(), 1u);
}

TEST_F(DrugSummaryModalTest, ShowsTheLabelOfTheLatestNameAsked) {
    Open();
    Ask("   ");
    // A name of blanks only is dropped before anything happens: no request is sent and no dialog
    // opens.
    EXPECT_EQ(Requests(ApiRoutes::DrugSummary), 0);
    EXPECT_TRUE(js->CallsTo(Functions::ShowModal).empty());

    // The first answer comes back, then waits on the fake clock until the second was shown.
    heldAnswer->Held = "metformin";
    heldAnswer->By = 300ms;
    // Blanks at the ends and capitals are removed before the name is used, so "  MetFormin " is
    // shown as "metformin".
    Ask("  MetFormin ");
    EXPECT_EQ(Title(), "metformin");  // the normalised name while loading
    EXPECT_NE(page->TryFind(".drug-summary__loading"), nullptr);
    EXPECT_EQ(js->CallsTo(Functions::ShowModal).at(0).Argument<std::string>(0),
              DrugSummaryModal::Selector);
    Ask("oxycodone");
    WaitLoaded();
    // Once loaded, the title comes from the label and no longer from the name asked, which was
    // just "oxycodone".
    EXPECT_EQ(Title(), "oxycodone hydrochloride");
    // The first answer must already be held when the clock moves; otherwise the 300 ms would pass
    // without releasing it.
    WaitUntil([&] { return heldAnswer->Waiting; });
    page->AdvanceTime(300ms);  // the first, slower answer arrives last
    page->RunUntilIdle();
    // Proves that the late answer did get through, so the unchanged title below means the dialog
    // ignored it.
    ASSERT_EQ(heldAnswer->Delivered, 1);
    EXPECT_EQ(Title(), "oxycodone hydrochloride");
    EXPECT_EQ(page->Find(".drug-summary__badge--schedule").TextContent(), "Schedule II");
    EXPECT_EQ(page->TryFind(".drug-summary__badge--brands"), nullptr);
    EXPECT_EQ(page->TryFind(".drug-summary__classes"), nullptr);
    // Month 13 makes no date, so the footer shows the digits as they came.
    EXPECT_NE(page->Find(".drug-summary__footer").TextContent().find("20241345"),
              std::string::npos);
}

TEST_F(DrugSummaryModalTest, ShowsTheWholeSummaryAsPlainText) {
    Open();
    Ask("metformin");
    WaitLoaded();
    EXPECT_EQ(Title(), "Metformin");
    std::vector<std::string> badges;
    for (const auto* badge : page->FindAll(".drug-summary__badge"))
        badges.push_back(badge->TextContent());
    // Compared as a whole list, so the order counts too: brands, product type, route.
    EXPECT_EQ(badges,
              (std::vector<std::string>{"Glucophage, Fortamet", "Prescription (Rx)", "ORAL"}));
    std::vector<std::string> classes;
    for (const auto* chip : page->FindAll(".drug-summary__class"))
        classes.push_back(chip->TextContent());
    EXPECT_EQ(classes, (std::vector<std::string>{"Biguanide", "Biguanides"}));
    EXPECT_NE(page->TryFind(".drug-summary__boxed-warning"), nullptr);
    std::vector<std::string> sections;
    for (const auto* title : page->FindAll(".drug-summary__section-title"))
        sections.push_back(title->TextContent());
    EXPECT_EQ(sections, (std::vector<std::string>{"Indications", "Contraindications", "Warnings",
                                                  "Dosage and administration", "Drug interactions",
                                                  "Adverse reactions"}));  // pregnancy is blank
    EXPECT_NE(page->Find(".drug-summary__footer").TextContent().find("January 15, 2024"),
              std::string::npos);
}

TEST_F(DrugSummaryModalTest, TellsUnavailableFromNotFound) {
    struct Case {
        const char* name;
        std::string drug;
        std::function<void()> force;
        const char* shown;
    };
    // An empty force function leaves the outcome to the drug's name; only the server error has to
    // be forced.
    const Case cases[] = {
        {"no such label", "missing", [] {}, ".drug-summary__unavailable"},
        {"server error", "metformin", [] { Server().Force(Key(ApiRoutes::DrugSummary), 500); },
         ".drug-summary__unavailable"},
        {"unavailable marker", "offline", [] {}, ".drug-summary__unavailable"},
        {"not matched", "unknowndrug", [] {}, ".drug-summary__not-found"},
    };
    // One dialog serves all four cases, so each answer also has to replace what the case before it
    // left.
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.force();
        Ask(c.drug);
        WaitLoaded();
        EXPECT_NE(page->TryFind(c.shown), nullptr);
    }
    // Relies on "not matched" being the last case, as its message is still on the page after the
    // loop.
    EXPECT_NE(page->Find(".drug-summary__not-found").TextContent().find("unknowndrug"),
              std::string::npos);
}

TEST(DrugSummaryFormatTest, FormatsLabelValues) {
    // The numeral after the C is taken in either letter case, while text of another form is
    // returned as it is.
    EXPECT_EQ(DrugSummaryModal::FormatDeaSchedule("cii"), "Schedule II");
    EXPECT_EQ(DrugSummaryModal::FormatDeaSchedule("CV"), "Schedule V");
    EXPECT_EQ(DrugSummaryModal::FormatDeaSchedule("Schedule x"), "Schedule x");
    EXPECT_EQ(DrugSummaryModal::FormatProductType("HUMAN OTC DRUG"), "Over the counter (OTC)");
    EXPECT_EQ(DrugSummaryModal::FormatProductType("Human Prescription Drug"), "Prescription (Rx)");
    // A product type without wording of its own is trimmed and put in lower case.
    EXPECT_EQ(DrugSummaryModal::FormatProductType(" VACCINE "), "vaccine");
    EXPECT_EQ(DrugSummaryModal::StripClassSuffix("HMG-CoA Reductase Inhibitor [EPC] "),
              "HMG-CoA Reductase Inhibitor");
    EXPECT_EQ(DrugSummaryModal::FormatEffectiveDate("20240229"), "February 29, 2024");
    // Month 13, February 30, seven digits, a letter O among the digits and an empty text are no
    // dates and come back unchanged. February 29 above passes because 2024 is a leap year.
    for (const char* unchanged : {"20231301", "20230230", "2024011", "2024O115", ""})
        EXPECT_EQ(DrugSummaryModal::FormatEffectiveDate(std::string(unchanged)), unchanged);
    EXPECT_EQ(DrugSummaryModal::FormatEffectiveDate(std::nullopt), "");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
