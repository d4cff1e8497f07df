// The spinners and the survey prompt render from their parameters alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "components/testing/TestRenderer.h"
#include "ui/shell/components/LoadingSpinner.h"
#include "ui/shell/components/LogoSpinner.h"
#include "ui/shell/components/SurveyPrompt.h"

namespace Velmora::UI::Shared::Components {
namespace {

using Velmora::Components::Testing::TestRenderer;

// One row of the table: the two optionals are the parameters given to the spinner, and the two
// booleans say which elements must then exist.
struct LoadingCase {
    const char* Name;
    std::optional<bool> AbsolutePositioning;
    std::optional<std::string> Message;
    bool Overlay;  // the absolutely positioned container
    bool MessageElement;
};

TEST(LoadingSpinnerTest, WrapsOnlyWhenAbsolutePositioningIsTrueAndShowsAnyMessageThatIsNotNull) {
    // False and no value must both give no overlay. An empty message still gets its element; only
    // an absent one has none.
    const LoadingCase cases[] = {
        {"no parameters", std::nullopt, std::nullopt, false, false},
        {"false as no value", false, std::nullopt, false, false},
        {"empty message", std::nullopt, "", false, true},
        {"message", false, "Loading", false, true},
        {"overlay without message", true, std::nullopt, true, false},
        {"overlay with message", true, "Loading", true, true},
    };
    for (const auto& c : cases) {
        // Adds the row's name to any failure inside the loop.
        SCOPED_TRACE(c.Name);
        // A new renderer for each row keeps elements of the previous row out of the searches.
        TestRenderer page;
        page.Render<LoadingSpinner>([&](LoadingSpinner& spinner) {
            spinner.AbsolutePositioning = c.AbsolutePositioning;
            spinner.Message = c.Message;
        });
        EXPECT_EQ(page.TryFind(".loading-spinner-overlay") != nullptr, c.Overlay);
        ASSERT_NE(page.TryFind(".loading-spinner"), nullptr);
        auto* message = page.TryFind(".loading-spinner__message");
        // Must stop the test on a mismatch: the lines below dereference both the element and
        // c.Message, which is set only in the rows that expect an element.
        ASSERT_EQ(message != nullptr, c.MessageElement);
        if (!message) continue;
        EXPECT_EQ(message->TextContent(), *c.Message);
        EXPECT_NE(page.TryFind(".loading-spinner__message > span"), nullptr);
        // Inside the overlay after the spinner; otherwise beside it, with its further attribute.
        EXPECT_EQ(page.TryFind(".loading-spinner-overlay > .loading-spinner__message") != nullptr,
                  c.Overlay);
        // Only the message outside the overlay carries aria-live, so the expectation is the
        // reverse of Overlay.
        EXPECT_EQ(message->HasAttribute("aria-live"), !c.Overlay);
    }
}

TEST(LoadingSpinnerTest, MarksItsOwnElementsWithItsStyleScope) {
    TestRenderer page;
    page.Render<LoadingSpinner>([](LoadingSpinner& spinner) {
        // Both parameters are set so that both elements named in the selector below are rendered.
        spinner.AbsolutePositioning = true;
        spinner.Message = "x";
    });
    for (auto* element : page.FindAll(".loading-spinner-overlay, .loading-spinner__message"))
        EXPECT_TRUE(element->HasAttribute("b-loading-spinner"));
}

TEST(LogoSpinnerTest, ShowsTheLogoAndAMessageOnlyWhenOneIsGiven) {
    TestRenderer page;
    auto spinner = page.Render<LogoSpinner>();
    EXPECT_NE(page.TryFind(".logo-spinner svg"), nullptr);
    EXPECT_EQ(page.TryFind(".logo-spinner__message"), nullptr);
    // Updates the component already on the page, so the message has to appear through a new render
    // and not only on the first one.
    page.SetParameters(spinner, [](LogoSpinner& s) { s.Message = "Signing in…"; });
    EXPECT_EQ(page.Find(".logo-spinner > .logo-spinner__message").TextContent(), "Signing in…");
    EXPECT_TRUE(page.Find(".logo-spinner").HasAttribute("b-logo-spinner"));
}

TEST(SurveyPromptTest, IsOneFixedBlock) {
    TestRenderer page;
    page.Render<SurveyPrompt>();
    // There are no parameters to vary, so the presence of the block is the whole check.
    EXPECT_NE(page.TryFind(".survey-prompt"), nullptr);
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components
