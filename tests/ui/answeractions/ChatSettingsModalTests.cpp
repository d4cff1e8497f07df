/*
 * Tests the chat settings dialog from loading the saved format to saving it, with replies forced
 * on the dev server and time moved by hand. One dialog is rendered per test and reopened as
 * needed, so what it showed before carries over into the next opening. Open loads the settings,
 * Choose picks a format, and the form is then submitted like a user's. The checks read the
 * dialog's text, its selected format and the request bodies.
 */
#include <gtest/gtest.h>

#include "ui/answeractions/AnswerActionsFixture.h"
#include "ui/answers/ChatSettingsModal.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using namespace std::chrono_literals;
using Velmora::Shared::Services::ApiRoutes;
namespace Functions = Velmora::Names::ScriptFunctions;

class ChatSettingsModalTest : public Answers::Testing::AnswerActionsFixture {
protected:
    void SetUp() override {
        AnswerActionsFixture::SetUp();
        // The page has no stored theme, which is what makes the dialog mark its default one.
        js->Setup(std::string(Functions::ReadTheme)).ReturnsJson(nullptr);
        modal = page->Render<ChatSettingsModal>();
    }

    // ShowAsync is started through the component's own InvokeAsync and awaited; running until idle
    // then lets the remaining renders finish before a test looks at the page.
    void Open() {
        Run(modal->InvokeAsync([this] { return modal->ShowAsync(); }));
        page->RunUntilIdle();
    }

    void Choose(std::string_view format) {
        page->Change(page->Find("#chat-format-" + std::string(format)), true);
    }

    // The component's own state, which can also be empty when no format is marked.
    std::string Checked() const { return modal->SelectedFormat; }

    std::shared_ptr<ChatSettingsModal> modal;
};

// The cases share one dialog and their order matters. The null answer comes first, while "concise"
// is still selected, and the error status follows "custom", which shows that a failed load falls
// back to the default instead of keeping the last choice.
TEST_F(ChatSettingsModalTest, OpensWithTheSavedFormatOrTheDefault) {
    Choose(ChatSettingsModal::ConciseFormat);  // what the dialog showed last time
    struct Case {
        const char* name;
        std::function<void()> force;
        std::string format;
    };
    const Case cases[] = {
        {"null answer keeps the last choice",
         [&] { ForceBody(ApiRoutes::GetChatSettings, 200, "null"); }, "concise"},
        {"a null format is the default",
         [&] { ForceBody(ApiRoutes::GetChatSettings, 200, R"({"preferredFormat":null})"); },
         "standard"},
        {"custom with its instruction",
         [&] {
             // The property name starts with a capital here and with a small letter in the other
             // cases; both must be understood.
             ForceBody(ApiRoutes::GetChatSettings, 200,
                       R"({"PreferredFormat":"custom","customFormatInstruction":"be brief"})");
         },
         "custom"},
        {"error status", [] { Server().Force(Key(ApiRoutes::GetChatSettings), 500); }, "standard"},
        {"malformed", [&] { ForceBody(ApiRoutes::GetChatSettings, 200, "{\"preferredFormat\""); },
         "standard"},
        {"empty format checks nothing",
         [&] { ForceBody(ApiRoutes::GetChatSettings, 200, R"({"preferredFormat":""})"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.force();
        Open();
        // The loading mark has to go after failed loads too.
        EXPECT_EQ(page->TryFind(".chat-settings__loading"), nullptr);
        EXPECT_EQ(Checked(), c.format);
    }
    EXPECT_EQ(js->CallsTo(Functions::ShowDialog).at(0).Argument<std::string>(0),
              ChatSettingsModal::DialogId);
    // The default theme is marked when the page keeps none.
    EXPECT_EQ(page->Find(".chat-settings__theme--active").GetAttribute("data-theme"),
              ChatSettingsModal::DefaultTheme);
}

TEST_F(ChatSettingsModalTest, SavesTheFormatAndClosesAfterTheNotice) {
    Open();
    Choose(ChatSettingsModal::CustomFormat);
    page->Input(page->Find("#chat-format-instruction"), "keep it short");
    // "keep it short" has 13 characters, spaces included.
    EXPECT_EQ(page->Find(".chat-settings__counter").TextContent(), "13/500 characters");
    Choose(ChatSettingsModal::DefaultFormat);
    Choose(ChatSettingsModal::CustomFormat);  // back: the instruction starts empty
    EXPECT_EQ(page->Find("#chat-format-instruction").Value(), "");

    page->Input(page->Find("#chat-format-instruction"), "   ");
    // An instruction of spaces counts as missing: the dialog reports it itself and sends nothing.
    page->Submit(page->Find("form.chat-settings__form"));
    EXPECT_EQ(page->Find(".chat-settings__error").TextContent(),
              "Please enter an instruction for the custom format.");
    EXPECT_EQ(Requests(ApiRoutes::UpdateChatSettings), 0);

    page->Input(page->Find("#chat-format-instruction"), "  bullets, please ");
    page->Submit(page->Find("form.chat-settings__form"));
    WaitUntil([&] { return page->TryFind(".chat-settings__success") != nullptr; });
    // Baseline for the closing delay of 1000 ms: after 999 ms the count is unchanged, and one more
    // millisecond adds exactly one hide.
    const auto hides = js->CallsTo(Functions::HideDialog).size();
    page->AdvanceTime(999ms);
    EXPECT_EQ(js->CallsTo(Functions::HideDialog).size(), hides);
    page->AdvanceTime(1ms);
    EXPECT_EQ(js->CallsTo(Functions::HideDialog).size(), hides + 1);

    Open();  // the saved instruction comes back; no old message
    EXPECT_EQ(page->TryFind(".chat-settings__success"), nullptr);
    // The spaces around the text survive saving and loading; trimming is not applied to what is
    // stored.
    EXPECT_EQ(page->Find("#chat-format-instruction").Value(), "  bullets, please ");
    Choose(ChatSettingsModal::ConciseFormat);
    page->Submit(page->Find("form.chat-settings__form"));
    // The save ends with its notice; waiting for it keeps the test from ending with the save's
    // answer still on its way.
    WaitUntil([&] { return page->TryFind(".chat-settings__success") != nullptr; });
    // The concise format sends a null instruction, although a custom one had been loaded before.
    EXPECT_EQ(Bodies(ApiRoutes::UpdateChatSettings),
              (std::vector<std::string>{
                  R"({"preferredFormat":"custom","customFormatInstruction":"  bullets, please "})",
                  R"({"preferredFormat":"concise","customFormatInstruction":null})"}));
    // Lets the second notice's closing delay run out before the test ends.
    page->AdvanceTime(1000ms);
}

// The server's text is shown after a fixed lead-in, cut to 300 characters and kept as plain text,
// and the save button is usable again for another try.
TEST_F(ChatSettingsModalTest, ShowsTheServersRefusalAsShortText) {
    Open();
    const std::string refusal = "<b>Quota</b> " + std::string(400, 'x');
    ForceBody(ApiRoutes::UpdateChatSettings, 500, refusal, "text/plain");
    page->Submit(page->Find("form.chat-settings__form"));
    WaitUntil([&] { return page->TryFind(".chat-settings__error") != nullptr; });
    const auto& error = page->Find(".chat-settings__error");
    // The refusal is 413 characters long: 13 for the tagged word with its space and 400 for the
    // filling. The cut keeps those 13 and 287 of the filling, then adds the ellipsis.
    EXPECT_EQ(error.TextContent(),
              "The settings could not be saved: " + refusal.substr(0, 300) + "…");
    EXPECT_EQ(page->TryFind(".chat-settings__error b"), nullptr);  // text, never markup
    EXPECT_FALSE(page->Find(".chat-settings__save").HasAttribute("disabled"));
}

// An open dialog must take on a new language without being reopened, and its link must both
// navigate and hide the dialog.
TEST_F(ChatSettingsModalTest, FollowsTheCultureAndLinksToSettings) {
    Open();
    EXPECT_EQ(page->Find(".chat-settings__language").TextContent(), "English");
    auto localization =
        scope->Provider().GetRequiredService<UI::Shared::Services::ILocalizationService>();
    Run(localization->SetCultureAsync("es"));
    // The dialog renders again on its own after the culture changes, so the test waits for the new
    // language name before it reads the title.
    WaitUntil([&] { return page->Find(".chat-settings__language").TextContent() == "Español"; });
    EXPECT_EQ(page->Find(".chat-settings__title").TextContent(), "Ajustes del chat");

    page->Click(page->Find(".chat-settings__language-link"));
    EXPECT_EQ(navigationManager->Uri(), "app://velmora/settings");
    EXPECT_FALSE(js->CallsTo(Functions::HideDialog).empty());
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
