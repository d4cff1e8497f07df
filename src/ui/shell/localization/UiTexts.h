#pragma once

#include <string_view>

#include "components/localization/StringResourceCatalog.h"

namespace Velmora::UI::Shared::Localization {

// The UI texts of the supported cultures, compiled in from resources/texts/<code>.json.
class UiTexts {
public:
    // The JSON texts of one supported culture; empty for any other code.
    static std::string_view ForCulture(std::string_view code);
    // Adds the texts of every supported culture to `catalog` under SharedResource. The default
    // culture's texts are also the neutral ones, used where a culture lacks a key.
    static void AddTo(Velmora::Components::StringResourceCatalog& catalog);
};

}  // namespace Velmora::UI::Shared::Localization
