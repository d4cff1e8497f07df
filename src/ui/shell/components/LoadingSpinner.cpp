/*
 * Draws three animated-dot placeholders and an optional message, either straight into the page
 * flow or wrapped together in an overlay element.
 */
#include "ui/shell/components/LoadingSpinner.h"

#include <string_view>

#include "components/RenderTreeBuilder.h"

namespace Velmora::UI::Shared::Components {

namespace {

constexpr std::string_view kSpinnerMarkup =
    R"(<div class="loading-spinner" data-scope="loading-spinner" role="status">)"
    R"(<span class="loading-spinner__dot"></span><span class="loading-spinner__dot"></span>)"
    R"(<span class="loading-spinner__dot"></span></div>)";

}  // namespace

LoadingSpinner::LoadingSpinner() {
    SetStyleScope("b-loading-spinner");
}

void LoadingSpinner::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // An unset AbsolutePositioning counts as false, so the overlay has to be asked for explicitly.
    if (AbsolutePositioning.value_or(false)) {
        b.Element("div", {{"class", "loading-spinner-overlay"}, {"data-scope", "loading-spinner"}},
                  [&] {
                      b.Markup(kSpinnerMarkup);
                      BuildMessage(b, true);
                  });
        return;
    }
    b.Markup(kSpinnerMarkup);
    BuildMessage(b, false);
}

void LoadingSpinner::BuildMessage(Velmora::Components::RenderTreeBuilder& b, bool overlaid) const {
    // Only an unset message is skipped; an empty string still produces the message block with an
    // empty span.
    if (!Message) return;
    // The overlaid message sits inside the wrapper, which already carries data-scope; the in-flow
    // one stands alone, so it brings its own, plus aria-live for screen readers.
    if (overlaid) {
        b.Element("div", {{"class", "loading-spinner__message"}},
                  [&] { b.Element("span", {}, *Message); });
    } else {
        b.Element("div",
                  {{"class", "loading-spinner__message"},
                   {"data-scope", "loading-spinner"},
                   {"aria-live", "polite"}},
                  [&] { b.Element("span", {}, *Message); });
    }
}

}  // namespace Velmora::UI::Shared::Components
