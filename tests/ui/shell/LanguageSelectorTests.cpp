// The language selector: both layouts, and a choice that is sent to the server before the
// application switches, whatever the server answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/ShellComponentRig.h"
#include "ui/shell/components/LanguageSelector.h"

namespace Velmora::UI::Shared::Testing {
namespace {

using Components::LanguageSelector;
using Velmora::Shared::Testing::FakeAnswer;
using Velmora::Shared::Testing::SentRequest;

// Drives the selector through the rendered page and reads the outcome from three places: the
// option elements, the requests the fake server received and the log.
class LanguageSelectorTest : public ShellComponentRig {
protected:
    std::shared_ptr<Services::ILocalizationService> Localization() {
        return Service<Services::ILocalizationService>();
    }
    std::vector<std::string> OptionTexts() {
        std::vector<std::string> texts;
        for (auto* option : Page().FindAll("option")) texts.push_back(option->TextContent());
        return texts;
    }
    // Returns a list rather than one code, so a page with no selected option, or with two, fails
    // the comparison as well.
    std::vector<std::string> SelectedCodes() {
        std::vector<std::string> codes;
        for (auto* option : Page().FindAll("option[selected]"))
            codes.push_back(option->GetAttribute("value").value_or(""));
        return codes;
    }
    // Looks for `text` anywhere in a message of exactly this level, so tests do not depend on the
    // full wording.
    bool Logged(Runtime::LogLevel level, const std::string& text) const {
        for (const auto& entry : logs->Entries)
            if (entry.Level == level && entry.Message.find(text) != std::string::npos) return true;
        return false;
    }
    std::string SettingsPath() const { return auth.Urls->UpdateChatSettings(); }
};

TEST_F(LanguageSelectorTest, CompactShowsNativeNamesAndFullAddsTheEnglishNames) {
    // Compact is set before the first render; later the same component is switched to the full
    // layout, which shows that the layout follows the parameter.
    auto selector = Page().Render<LanguageSelector>([](LanguageSelector& s) { s.Compact = true; });
    auto compact = OptionTexts();
    ASSERT_EQ(compact.size(), 9u);
    EXPECT_EQ(compact.front(), "English");
    EXPECT_EQ(compact.back(), "العربية");
    EXPECT_EQ(SelectedCodes(), std::vector<std::string>{"en"});
    EXPECT_NE(Page().TryFind(".language-selector--compact select"), nullptr);
    EXPECT_EQ(Page().TryFind(".language-selector__title"), nullptr);

    Page().SetParameters(selector, [](LanguageSelector& s) { s.Compact = false; });
    auto full = OptionTexts();
    EXPECT_EQ(full.front(), "English (English)");
    // The full layout puts the English name in parentheses after the native one. Here both names
    // have parentheses of their own, hence the nesting.
    EXPECT_EQ(full[2], "Português (Brasil) (Portuguese (Brazil))");
    EXPECT_EQ(Page().Find(".language-selector__title").TextContent(), "Language");
    EXPECT_FALSE(Page().Find(".language-selector__explanation").TextContent().empty());
    // Both layouts name their list for screen readers.
    EXPECT_EQ(Page().Find("select").GetAttribute("aria-label"), "Language");
}

// The order cannot be read from the end state, so the responder notes the culture in force at the
// moment the request arrives.
TEST_F(LanguageSelectorTest, PostsThePreferenceBeforeItSwitchesAndThenShowsTheNewCulture) {
    std::vector<std::string> cultureAtRequest;
    auth.Server->SetResponder([&](const SentRequest&) {
        cultureAtRequest.push_back(Localization()->CurrentCulture());
        return FakeAnswer{200, "{}"};
    });
    Page().Render<LanguageSelector>();
    Page().Change(Page().Find("select"), std::string("ar"));

    const auto requests = RequestsTo(SettingsPath());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Body, R"({"preferredLanguage":"ar"})");
    // Still English during the request: the selector sends first and switches afterwards.
    EXPECT_EQ(cultureAtRequest, std::vector<std::string>{"en"});
    // The one client asked for is the authenticated one, since the preference belongs to a
    // signed-in member.
    EXPECT_EQ(clients->Names, std::vector<std::string>{"velmora-api-authenticated"});
    EXPECT_EQ(Localization()->CurrentCulture(), "ar");
    EXPECT_EQ(SelectedCodes(), std::vector<std::string>{"ar"});
    // The title is drawn anew in Arabic, so the selector's own texts follow the switch, not just
    // its selected option.
    EXPECT_EQ(Page().Find(".language-selector__title").TextContent(), "اللغة");
    EXPECT_TRUE(Logged(Runtime::LogLevel::Information, "ar"));
}

// The server's answer must not hold up the member's choice: both failures end in Spanish, leave a
// debug entry and raise no page error.
TEST_F(LanguageSelectorTest, SwitchesWhenTheServerRefusesOrCannotBeReached) {
    struct Case {
        const char* Name;
        FakeAnswer Answer;
        const char* Logged;
    };
    // The third field of FakeAnswer makes the server unreachable. A refusal is logged with its
    // status, an unreachable server with a text of its own.
    const Case cases[] = {
        {"refused", FakeAnswer{500, ""}, "500"},
        {"unreachable", FakeAnswer{0, "", true}, "could not be sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Services::LocalizationServiceBase::ApplyToProcess("en");
        // Each case starts in English, so that the switch to Spanish is this case's own.
        Page().Dispatcher().RunUntilComplete(Localization()->SetCultureAsync("en"));
        Page().RunUntilIdle();
        ASSERT_EQ(Localization()->CurrentCulture(), "en");
        // Requests add up over the cases, so each case compares with the count it started from:
        // the first goes from 0 to 1, the second from 1 to 2.
        const auto sent = RequestsTo(SettingsPath()).size();
        auth.Server->SetResponder([&](const SentRequest&) { return c.Answer; });
        logs->Entries.clear();
        Page().Render<LanguageSelector>();
        // The selector of the previous case is still on the page, so the last `select` is the one
        // this case rendered. The older one also follows the culture change, yet just one request
        // may be added.
        Page().Change(*Page().FindAll("select").back(), std::string("es"));
        EXPECT_EQ(RequestsTo(SettingsPath()).size(), sent + 1);
        EXPECT_EQ(Localization()->CurrentCulture(), "es");
        EXPECT_TRUE(Logged(Runtime::LogLevel::Debug, c.Logged));
        EXPECT_TRUE(Page().Errors().empty());
    }
}

// An empty string and a boolean are both change values that carry no language code, so the
// selector has to ignore them before it sends or switches.
TEST_F(LanguageSelectorTest, AChangeWithoutAValueSendsNothingAndChangesNothing) {
    Page().Render<LanguageSelector>();
    Page().Change(Page().Find("select"), std::string());
    Page().Change(Page().Find("select"), true);
    EXPECT_TRUE(RequestsTo(SettingsPath()).empty());
    EXPECT_EQ(Localization()->CurrentCulture(), "en");
}

TEST_F(LanguageSelectorTest, FollowsACultureChangeMadeElsewhereUntilItIsRemoved) {
    auto selector = Page().Render<LanguageSelector>();
    // Lets the work of the first render finish, so that the count below is a settled starting
    // point.
    Page().RunUntilIdle();
    const int renders = Page().RenderCount(*selector);
    Page().Dispatcher().RunUntilComplete(Localization()->SetCultureAsync("ja"));
    Page().RunUntilIdle();
    EXPECT_EQ(SelectedCodes(), std::vector<std::string>{"ja"});
    EXPECT_GT(Page().RenderCount(*selector), renders);
    // After removal the culture changes once more. A handler still attached would act on a
    // component that has left the page, and its failure would show in Errors().
    Page().Remove(*selector);
    Page().Dispatcher().RunUntilComplete(Localization()->SetCultureAsync("it"));
    Page().RunUntilIdle();
    EXPECT_TRUE(Page().Errors().empty());
}

}  // namespace
}  // namespace Velmora::UI::Shared::Testing
