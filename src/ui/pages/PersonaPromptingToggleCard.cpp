/*
 * Connects the persona prompting preference to the shared toggle logic and card frame, and names
 * the member's persona in the description. Initialization reads the preference and then the
 * persona; each render combines both with fixed texts that do not go through a localizer.
 */
#include "ui/pages/PersonaPromptingToggleCard.h"

#include "components/RenderTreeBuilder.h"
#include "ui/pages/ToggleCardFrame.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Settings {

using Velmora::Components::RenderTreeBuilder;

// Codes are compared exactly, including case. The physician and pharmacist codes serve as their
// own labels, the nurse practitioner code has a separate one, and a missing or unknown code gets
// the default label.
std::string PersonaPromptingToggleCard::FriendlyLabel(const std::optional<std::string>& persona) {
    if (!persona) return std::string(DefaultLabel);
    if (*persona == PhysicianCode) return std::string(PhysicianCode);
    if (*persona == NursePractitionerCode) return std::string(NursePractitionerLabel);
    if (*persona == PharmacistCode) return std::string(PharmacistCode);
    return std::string(DefaultLabel);
}

Runtime::Task<> PersonaPromptingToggleCard::OnInitializedAsync() {
    toggle_.Enabled = co_await AuthService->IsPersonaPromptingEnabledAsync();
    const std::string persona = co_await AuthService->GetPersonaAsync();
    personaLabel_ = FriendlyLabel(persona);
}

Runtime::Task<> PersonaPromptingToggleCard::OnToggleChanged(
    Velmora::Components::ChangeEventArgs e) {
    // Named, not temporaries inside co_await: g++ 12 destroys such temporaries twice.
    const FeatureToggle::Change change = [service = AuthService.Get()](bool enabled) {
        // The lambda holds the service pointer instead of this, since sending the value needs
        // nothing else from the card.
        return service->SetPersonaPromptingEnabledAsync(enabled);
    };
    const std::function<void()> rerender = [this] { StateHasChanged(); };
    co_await toggle_.ChangeAsync(std::move(e), change, *Navigation, rerender);
}

void PersonaPromptingToggleCard::BuildRenderTree(RenderTreeBuilder& b) {
    ToggleCardFrame frame;
    frame.CheckboxId = Names::ElementIds::PersonaPromptingToggle;
    frame.Checked = toggle_.Enabled;
    frame.Disabled = toggle_.IsBusy();
    frame.Heading = [this](RenderTreeBuilder& b) {
        b.Element("h3", {}, Title);
        b.Markup(R"(<span class="toggle-card__rule" aria-hidden="true"></span>)");
        b.Element("p", {{"class", "settings-description"}}, [&] {
            // The label is written between two fixed parts, so the three texts read as one
            // sentence and must keep their own spacing.
            b.Text(DescriptionStart);
            b.Text(personaLabel_);
            b.Text(DescriptionEnd);
        });
    };
    frame.Label = [](RenderTreeBuilder& b) {
        b.Element(
            "label",
            {{"class", "form-check-label"}, {"for", Names::ElementIds::PersonaPromptingToggle}},
            CheckboxLabel);
    };
    frame.OnChange = [this](Velmora::Components::ChangeEventArgs e) {
        return OnToggleChanged(std::move(e));
    };
    frame.Build(b);
}

}  // namespace Velmora::UI::Shared::Components::Settings
