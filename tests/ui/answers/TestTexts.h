#pragma once

#include <memory>

#include "components/localization/StringLocalizer.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/localization/UiTexts.h"

namespace Velmora::UI::Answers::Testing {

// The localizer of the shipped UI texts, in the process culture (English in tests).
inline std::shared_ptr<
    Velmora::Components::StringLocalizer<UI::Shared::Localization::SharedResource>>
MakeLocalizer() {
    auto catalog = std::make_shared<Velmora::Components::StringResourceCatalog>();
    UI::Shared::Localization::UiTexts::AddTo(*catalog);
    return std::make_shared<
        Velmora::Components::StringLocalizer<UI::Shared::Localization::SharedResource>>(catalog);
}

}  // namespace Velmora::UI::Answers::Testing
