/*
 * Draws a status element holding a mark that is hidden from screen readers, followed by a
 * paragraph when a message is set.
 */
#include "ui/shell/components/LogoSpinner.h"

#include "components/RenderTreeBuilder.h"

namespace Velmora::UI::Shared::Components {

void LogoSpinner::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Element("div",
              {{"class", "logo-spinner"}, {"data-scope", "logo-spinner"}, {"role", "status"}}, [&] {
                  b.Element("div", {{"class", "logo-spinner-mark"}, {"aria-hidden", "true"}});
                  // An empty but set message still yields the paragraph.
                  if (Message) b.Element("p", {{"class", "logo-spinner-message"}}, *Message);
              });
}

}  // namespace Velmora::UI::Shared::Components
