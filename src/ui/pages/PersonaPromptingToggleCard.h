/*
 * Declares a card that joins two pieces of state: a FeatureToggle for the switch and a label
 * derived from a persona code. FriendlyLabel is static and needs no instance, while
 * OnToggleChanged and OnInitializedAsync are coroutines working on the members.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "components/ChangeEventArgs.h"
#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/routing/NavigationManager.h"
#include "shared/services/AuthService.h"
#include "ui/pages/FeatureToggle.h"

namespace Velmora::UI::Shared::Components::Settings {

// The member's switch for persona prompting, with the persona the access token carries.
class PersonaPromptingToggleCard : public Velmora::Components::ComponentBase {
public:
    static constexpr std::string_view Title = "Response personalization";
    // With the default label between them, the two parts read "Answers are tailored to your role:
    // General."
    static constexpr std::string_view DescriptionStart = "Answers are tailored to your role: ";
    static constexpr std::string_view DescriptionEnd = ".";
    static constexpr std::string_view CheckboxLabel = "Tailor answers to my role";
    static constexpr std::string_view DefaultLabel = "General";
    // Codes are matched exactly, so "Physician" with a capital gets the default label.
    static constexpr std::string_view PhysicianCode = "physician";
    static constexpr std::string_view NursePractitionerCode = "nurse_practitioner";
    static constexpr std::string_view NursePractitionerLabel = "Nurse practitioner";
    static constexpr std::string_view PharmacistCode = "pharmacist";

    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    // The member hides the type of the same name inside the class, hence the full qualification.
    Velmora::Components::Inject<Velmora::Shared::Services::AuthService> AuthService{this};

    // The text shown for a persona code (exact comparison); the default label for any other.
    static std::string FriendlyLabel(const std::optional<std::string>& persona);

    Runtime::Task<> OnToggleChanged(Velmora::Components::ChangeEventArgs e);
    bool IsEnabled() const { return toggle_.Enabled; }

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;

private:
    FeatureToggle toggle_;
    // Starts as the default label, so there is text before a persona is known.
    std::string personaLabel_{DefaultLabel};
};

}  // namespace Velmora::UI::Shared::Components::Settings
