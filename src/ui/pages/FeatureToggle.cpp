/*
 * Runs one preference change from checkbox event to page reload, using busy_ to turn away
 * overlapping changes.
 */
#include "ui/pages/FeatureToggle.h"

#include <exception>
#include <variant>

namespace Velmora::UI::Shared::Components::Settings {

Runtime::Task<> FeatureToggle::ChangeAsync(Velmora::Components::ChangeEventArgs e, Change change,
                                           Velmora::Components::NavigationManager& navigation,
                                           const std::function<void()>& rerender) {
    if (busy_) co_return;
    const bool* value = std::get_if<bool>(&e.Value);
    const bool enable = value != nullptr && *value;
    busy_ = true;
    // Renders with busy_ already set, so the card can disable its checkbox during the request.
    rerender();
    std::exception_ptr failure;
    try {
        const bool accepted = co_await change(enable);
        if (accepted) {
            Enabled = enable;
            navigation.NavigateTo(navigation.Uri(), /*forceLoad=*/true);
        }
    } catch (...) {
        // Held back so that busy_ is cleared and rendered before the exception reaches the caller.
        failure = std::current_exception();
    }
    busy_ = false;
    rerender();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace Velmora::UI::Shared::Components::Settings
