/*
 * Checks which progress phases appear as chips while an answer streams and after it has finished,
 * and what label a phase gets from its name and JSON payload. The fixture renders the strip on a
 * test page, reads the chips back through their title attributes and looks at the script calls
 * made on the way. The label cases need no page and call GetChipLabel directly.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "ui/answers/AnswersFixture.h"
#include "ui/answers/ProgressChipStrip.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using Phase = ProgressChipStrip::ProgressPhase;

// A null payload gives a phase with no payload at all, which is not the same as a payload lacking
// the expected field. Malformed JSON makes boost::json::parse throw, so a typing error in a case
// fails the test.
Phase P(std::string name, const char* payload = nullptr) {
    return {std::move(name), payload ? std::optional(boost::json::parse(payload)) : std::nullopt};
}

class ProgressChipStripTest : public Answers::Testing::AnswersFixture {
protected:
    void Show(std::vector<Phase> phases, bool active, bool showAll) {
        auto list = std::make_shared<const std::vector<Phase>>(std::move(phases));
        page->Render<ProgressChipStrip>([&](ProgressChipStrip& strip) {
            strip.Phases = list;
            strip.IsActive = active;
            strip.ShowAll = showAll;
        });
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        // The overflow chip has the same class and a title of its own, so it comes first in the
        // result when earlier steps are hidden.
        for (auto* chip : page->FindAll(".progress-strip__chip"))
            titles.push_back(*chip->GetAttribute("title"));
        return titles;
    }
};

TEST_F(ProgressChipStripTest, StreamingShowsTheLatestFourWithoutFolding) {
    // Five phases less the latest four leave one for the overflow chip. The repeated "thinking"
    // phases stay separate while the answer streams.
    Show({P("thinking"), P("thinking"), P("a"), P("b"), P("thinking")}, true, false);
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"1 earlier steps", "thinking", "a", "b", "thinking"}));
    EXPECT_EQ(page->Find(".progress-strip__chip--overflow").TextContent(), "+1");
    const auto chips = page->FindAll(".progress-strip__chip");
    EXPECT_EQ(chips.back()->GetAttribute("class"),
              "progress-strip__chip progress-strip__chip--active");
    EXPECT_EQ(js->CallsTo(std::string(Velmora::Names::ScriptFunctions::ScrollProgressStrip)).size(),
              1u);
}

TEST_F(ProgressChipStripTest, FinishedAnswerFoldsRepeats) {
    Show({P("thinking"), P("understanding"), P("x"), P("thinking"), P("understanding"), P("x"),
          P("thinking"), P("x")},
         false, true);
    // Folding keeps the last "thinking" and the first "understanding" but leaves x alone. Counted
    // from 0, the survivors are "understanding" at 1, x at 2 and 5, "thinking" at 6 and x at 7.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"understanding", "x", "x", "thinking", "x"}));
    EXPECT_EQ(page->TryFind(".progress-strip__chip--active"), nullptr);
    EXPECT_TRUE(js->Calls().empty());
}

TEST_F(ProgressChipStripTest, NoPhasesRenderNothingAndCallNothing) {
    Show({}, true, false);
    // Being active is not enough: with an empty list there is no strip to scroll.
    EXPECT_EQ(page->TryFind(".progress-strip"), nullptr);
    EXPECT_TRUE(js->Calls().empty());
}

TEST_F(ProgressChipStripTest, AFailedScrollIsSwallowed) {
    // The failure must be in place before Show, since rendering is what triggers the scroll call.
    js->Setup(std::string(Velmora::Names::ScriptFunctions::ScrollProgressStrip)).Fails("gone");
    Show({P("a")}, true, false);
    EXPECT_TRUE(page->Errors().empty());
}

TEST(ProgressChipLabelTest, LabelsFromPayloads) {
    // The two queries sit on either side of the length limit: 40 characters are shown whole, 41
    // are cut to the first 37 plus one ellipsis character.
    const std::string forty(40, 'q');
    const std::string fortyOne = std::string(40, 'q') + "r";
    struct Case {
        Phase phase;
        std::string expected;
    };
    // A field that is missing or of the wrong type falls back to a general label, as with source
    // 5, count 2.5 or an array as payload. An empty query is still a query and keeps the colon.
    // Generic and brand names that differ just in case are shown once, in the brand's spelling. A
    // phase name without a label of its own is shown as it is.
    const Case cases[] = {
        {P("retrieving", R"({"source":"Clinical GUIDELINES"})"), "Checking guidelines"},
        {P("retrieving", R"({"source":5})"), "Retrieving sources"},
        {P("searching", R"({"query":""})"), "Searching: "},
        {P("searching"), "Searching"},
        {P("searching", ("{\"query\":\"" + forty + "\"}").c_str()), "Searching: " + forty},
        {P("searching", ("{\"query\":\"" + fortyOne + "\"}").c_str()),
         "Searching: " + std::string(37, 'q') + "…"},
        {P("found", R"({"count":0})"), "No sources found"},
        {P("found", R"({"count":1})"), "Found 1 source"},
        {P("found", R"({"count":2})"), "Found 2 sources"},
        {P("found", R"({"count":2.5})"), "Found sources"},
        {P("reading", R"({"count":1})"), "1 document"},
        {P("citing", R"({"count":3})"), "3 citations"},
        {P("drug_matched", R"({"generic":"ASPIRIN","brand":"aspirin"})"), "aspirin"},
        {P("drug_matched", R"({"generic":"aspirin"})"), "aspirin"},
        {P("drug_matched", R"({"generic":"a","brand":"B"})"), "a / B"},
        {P("drug_matched", "[1]"), "Drug matched"},
        {P("tool", R"({"name":"calculator"})"), "Using calculator"},
        {P("workflow", R"({"name":"Dosing"})"), "Dosing workflow"},
        {P("something_new"), "something_new"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressChipStrip::GetChipLabel(c.phase), c.expected) << c.phase.Phase;
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
