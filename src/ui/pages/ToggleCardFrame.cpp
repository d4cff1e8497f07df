/*
 * Renders a settings card as fixed markup around two fragments the caller supplies: the heading
 * block comes first, then a switch made of a checkbox, a decorative track and the label.
 */
#include "ui/pages/ToggleCardFrame.h"

namespace Velmora::UI::Shared::Components::Settings {

// Heading and Label are called without a check, so both must be set: an empty std::function throws
// when called.
void ToggleCardFrame::Build(Velmora::Components::RenderTreeBuilder& b) const {
    b.Element("div", {{"class", "settings-card toggle-card"}, {"data-scope", "settings"}}, [&] {
        b.Element("div", {{"class", "toggle-card__text"}}, [&] { Heading(b); });
        b.Markup(R"(<span class="toggle-card__gap" aria-hidden="true"></span>)");
        b.Element("div", {{"class", "form-check form-switch"}}, [&] {
            b.Element("input",
                      {{"type", "checkbox"},
                       {"class", "form-check-input"},
                       {"id", CheckboxId},
                       {"checked", Checked},
                       {"disabled", Disabled}},
                      [&] { b.OnChange(OnChange); });
            b.Markup(R"(<span class="toggle-card__track" aria-hidden="true"></span>)");
            Label(b);
        });
    });
}

}  // namespace Velmora::UI::Shared::Components::Settings
