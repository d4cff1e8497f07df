/*
 * Connects the gamification preference to the shared toggle logic and card frame. Initialization
 * reads the stored value, a checkbox event passes through OnToggleChanged to FeatureToggle, and
 * each render copies the toggle's state into a new frame.
 */
#include "ui/pages/GamificationToggleCard.h"

#include "components/RenderTreeBuilder.h"
#include "ui/pages/ToggleCardFrame.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Settings {

using Velmora::Components::RenderTreeBuilder;

Runtime::Task<> GamificationToggleCard::OnInitializedAsync() {
    toggle_.Enabled = co_await AuthService->IsGamificationEnabledAsync();
}

Runtime::Task<> GamificationToggleCard::OnToggleChanged(Velmora::Components::ChangeEventArgs e) {
    // Named, not temporaries inside co_await: g++ 12 destroys such temporaries twice.
    const FeatureToggle::Change change = [service = AuthService.Get()](bool enabled) {
        return service->SetGamificationEnabledAsync(enabled);
    };
    // ChangeAsync takes this by reference and calls it after suspending, so it must live in this
    // coroutine until the await ends.
    const std::function<void()> rerender = [this] { StateHasChanged(); };
    co_await toggle_.ChangeAsync(std::move(e), change, *Navigation, rerender);
}

void GamificationToggleCard::BuildRenderTree(RenderTreeBuilder& b) {
    // With the flag off the card writes nothing at all, not even an empty frame.
    if (!FeatureFlags->ShowGamification()) return;
    ToggleCardFrame frame;
    frame.CheckboxId = Names::ElementIds::GamificationToggle;
    frame.Checked = toggle_.Enabled;
    frame.Disabled = toggle_.IsBusy();
    frame.Heading = [this](RenderTreeBuilder& b) {
        b.Element("h3", {}, Loc["GamificationToggle.Title"].Value());
        b.Markup(R"(<span class="toggle-card__rule" aria-hidden="true"></span>)");
        b.Element("p", {{"class", "settings-description"}},
                  Loc["GamificationToggle.Description"].Value());
    };
    frame.Label = [this](RenderTreeBuilder& b) {
        b.Element("label",
                  {{"class", "form-check-label"}, {"for", Names::ElementIds::GamificationToggle}},
                  Loc["GamificationToggle.Label"].Value());
    };
    // The frame is a local of this render, so the handler captures the component, which outlives
    // it.
    frame.OnChange = [this](Velmora::Components::ChangeEventArgs e) {
        return OnToggleChanged(std::move(e));
    };
    frame.Build(b);
}

}  // namespace Velmora::UI::Shared::Components::Settings
