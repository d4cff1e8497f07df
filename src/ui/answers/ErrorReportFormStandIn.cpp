/*
 * Draws a dialog with only a close button and carries the message id and category as data
 * attributes, where they can be read from the page.
 */
#include "ui/answers/ErrorReportFormStandIn.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

void ErrorReportFormStandIn::OnParametersSet() {
    // A missing or empty category leaves the earlier one in place, so a later parameter update
    // without a category does not clear it.
    if (InitialErrorCategory && !InitialErrorCategory->empty())
        selectedCategory_ = *InitialErrorCategory;
}

void ErrorReportFormStandIn::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Element("dialog",
              {{"id", ModalId},
               {"class", "error-report modal"},
               {"data-message-id", MessageId ? std::to_string(*MessageId) : std::string()},
               {"data-category", selectedCategory_}},
              [&] {
                  b.Element("button",
                            {{"type", "button"},
                             {Velmora::Names::Dialogs::DismissAttribute,
                              Velmora::Names::Dialogs::DismissValue},
                             {"aria-label", "Close"}},
                            "×");
              });
}

}  // namespace Velmora::UI::Shared::Components::Chat
