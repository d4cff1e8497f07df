/*
 * Draws one heading with its text, and returns before the heading when the text is missing or only
 * white space, so that no title stands alone.
 */
#include "ui/answers/DrugSummarySection.h"

#include "runtime/text/TextTrim.h"

namespace Velmora::UI::Shared::Components::Chat {

void DrugSummarySection::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    if (!Content || Runtime::TextTrim::IsNullOrWhiteSpace(*Content)) return;
    b.Element("section", {{"class", "drug-summary__section"}}, [&] {
        b.Element("h3", {{"class", "drug-summary__section-title"}}, Title);
        b.Element("div", {{"class", "drug-summary__section-text"}}, *Content);
    });
}

}  // namespace Velmora::UI::Shared::Components::Chat
