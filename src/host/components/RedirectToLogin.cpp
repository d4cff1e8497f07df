/*
 * Asks the navigation service for the login route as soon as the component is initialised, and
 * draws a spinner with a localised message while that navigation is under way.
 */
#include "host/components/RedirectToLogin.h"

#include "components/RenderTreeBuilder.h"
#include "ui/shell/components/LogoSpinner.h"

namespace Velmora::Desktop::Components {

using UI::Shared::Components::LogoSpinner;

Runtime::Task<> RedirectToLogin::OnInitializedAsync() {
    co_await AuthNavigationService->NavigateToLoginAsync();
}

void RedirectToLogin::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Component<LogoSpinner>(
        [&](LogoSpinner& spinner) { spinner.Message = (*Loc)["Routes.RedirectingToLogin"]; });
}

}  // namespace Velmora::Desktop::Components
