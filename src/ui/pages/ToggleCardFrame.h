#pragma once

#include <functional>
#include <string_view>

#include "components/ChangeEventArgs.h"
#include "components/RenderTreeBuilder.h"
#include "runtime/tasks/Task.h"

namespace Velmora::UI::Shared::Components::Settings {

// The markup both toggle cards share: a card with a title and description beside a switch.
struct ToggleCardFrame {
    std::string_view CheckboxId;
    bool Checked = true;
    bool Disabled = false;
    std::function<void(Velmora::Components::RenderTreeBuilder&)> Heading;
    std::function<void(Velmora::Components::RenderTreeBuilder&)> Label;
    std::function<Runtime::Task<>(Velmora::Components::ChangeEventArgs)> OnChange;

    void Build(Velmora::Components::RenderTreeBuilder& builder) const;
};

}  // namespace Velmora::UI::Shared::Components::Settings
