// An icon is a reference to a symbol of the page's sprite, hidden from assistive technology.
#include <gtest/gtest.h>

#include "components/RenderTreeBuilder.h"
#include "components/testing/TestRenderer.h"
#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components {
namespace {

using Velmora::Components::ComponentBase;
using Velmora::Components::RenderTreeBuilder;
using Velmora::Components::Testing::TestRenderer;

// The symbol comes from the icon table, not from the constant's own name: Close gives `#icon-x`.
// Extra classes follow the fixed `icon` class, separated by a space.
TEST(IconTest, MarkupUsesTheSpriteSymbolOfTheTableNameWithOptionalClasses) {
    EXPECT_EQ(Icon::Markup(Names::Icons::Close),
              R"(<svg class="icon" aria-hidden="true" focusable="false">)"
              R"(<use href="#icon-x"></use></svg>)");
    EXPECT_EQ(Icon::Markup(Names::Icons::ChevronEnd, "icon--directional icon--large"),
              R"(<svg class="icon icon--directional icon--large" aria-hidden="true" )"
              R"(focusable="false"><use href="#icon-chevron-right"></use></svg>)");
}

// Two icons side by side, the first drawn only while `First` is set.
class TwoIcons : public ComponentBase {
public:
    bool First = true;

    // Changing the field alone draws nothing; StateHasChanged asks for the new render.
    void DropFirst() {
        First = false;
        StateHasChanged();
    }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("p", [&] {
            // When this call drops out, the Send icon becomes the first one drawn, and the
            // renderer must still match it to its own earlier element.
            if (First) Icon::Draw(b, Names::Icons::Copy);
            Icon::Draw(b, Names::Icons::Send);
        });
    }
};

TEST(IconTest, EachDrawnIconKeepsItsOwnPlaceWhenASiblingComesAndGoes) {
    TestRenderer page;
    auto component = page.Render<TwoIcons>();
    EXPECT_EQ(page.FindAll("p use").size(), 2U);
    component->DropFirst();
    page.RunUntilIdle();
    ASSERT_EQ(page.FindAll("p use").size(), 1U);
    // The count cannot tell which icon was removed, so the remaining symbol is checked to be that
    // of Send.
    EXPECT_EQ(page.Find("p use").GetAttribute("href"), "#icon-arrow-up");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components
