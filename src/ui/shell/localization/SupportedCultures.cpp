/*
 * Keeps the table of UI languages and looks entries up in it. Default and both finders go through
 * All, so they share one list, and the references and pointers they return stay valid because that
 * constant list is never changed.
 */
#include "ui/shell/localization/SupportedCultures.h"

#include "runtime/text/TextCompare.h"

namespace Velmora::UI::Shared::Localization {

using Models::SupportedCulture;

// Built on the first call. The row order matters: Default takes the first row, so moving another
// language to the top changes the default.
const std::vector<SupportedCulture>& SupportedCultures::All() {
    static const std::vector<SupportedCulture> cultures{
        {"en", "English", "English", false},
        {"es", "Español", "Spanish", false},
        {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)", false},
        {"pt-PT", "Português (Portugal)", "Portuguese (Portugal)", false},
        {"it", "Italiano", "Italian", false},
        {"zh-CN", "简体中文", "Chinese (Simplified)", false},
        {"zh-TW", "繁體中文", "Chinese (Traditional)", false},
        {"ja", "日本語", "Japanese", false},
        {"ar", "العربية", "Arabic", true},
    };
    return cultures;
}

const SupportedCulture& SupportedCultures::Default() {
    return All().front();
}

const SupportedCulture* SupportedCultures::FindExact(std::string_view code) {
    for (const auto& culture : All()) {
        if (culture.Code == code) return &culture;
    }
    return nullptr;
}

// Accepts "PT-br" for "pt-BR", which FindExact rejects. The whole code must still match: "pt"
// alone finds nothing.
const SupportedCulture* SupportedCultures::FindIgnoringCase(std::string_view code) {
    for (const auto& culture : All()) {
        if (Runtime::TextCompare::Equals(culture.Code, code,
                                         Runtime::StringComparison::OrdinalIgnoreCase))
            return &culture;
    }
    return nullptr;
}

}  // namespace Velmora::UI::Shared::Localization
