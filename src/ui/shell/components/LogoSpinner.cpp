#include "ui/shell/components/LogoSpinner.h"

#include <string_view>

#include "components/RenderTreeBuilder.h"

namespace Velmora::UI::Shared::Components {

namespace {

constexpr std::string_view kLogoMarkup =
    R"(<svg class="logo-spinner__mark" viewBox="0 0 48 48" aria-hidden="true">)"
    R"(<circle class="logo-spinner__ring" cx="24" cy="24" r="20"></circle>)"
    R"(<path class="logo-spinner__v" d="M14 16 L24 34 L34 16"></path></svg>)";

}  // namespace

LogoSpinner::LogoSpinner() {
    SetStyleScope("b-logo-spinner");
}

void LogoSpinner::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Element("div",
              {{"class", "logo-spinner"}, {"data-scope", "logo-spinner"}, {"role", "status"}}, [&] {
                  b.Markup(kLogoMarkup);
                  if (Message) b.Element("span", {{"class", "logo-spinner__message"}}, *Message);
              });
}

}  // namespace Velmora::UI::Shared::Components
