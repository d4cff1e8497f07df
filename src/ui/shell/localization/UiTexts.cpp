/*
 * Connects the compiled-in JSON texts with the string catalog. AddTo walks SupportedCultures and
 * fetches each text through ForCulture, so both tables must list the same codes.
 */
#include "ui/shell/localization/UiTexts.h"

#include <utility>

#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/localization/SupportedCultures.h"
#include "velmora_ui_shell_embedded.h"

namespace Velmora::UI::Shared::Localization {

std::string_view UiTexts::ForCulture(std::string_view code) {
    namespace Texts = Velmora::UI::Shared::Embedded;
    // Filled once, on the first call. A culture added to SupportedCultures without a row here
    // would be registered with empty text.
    static const std::pair<std::string_view, std::string_view> byCulture[] = {
        {"en", Texts::UiTexts_en()},       {"es", Texts::UiTexts_es()},
        {"pt-BR", Texts::UiTexts_pt_BR()}, {"pt-PT", Texts::UiTexts_pt_PT()},
        {"it", Texts::UiTexts_it()},       {"zh-CN", Texts::UiTexts_zh_CN()},
        {"zh-TW", Texts::UiTexts_zh_TW()}, {"ja", Texts::UiTexts_ja()},
        {"ar", Texts::UiTexts_ar()},
    };
    for (const auto& [culture, texts] : byCulture) {
        if (culture == code) return texts;
    }
    return {};
}

void UiTexts::AddTo(Components::StringResourceCatalog& catalog) {
    // The empty culture name holds the neutral texts. The loop adds the default culture again
    // under its own code.
    catalog.Add<SharedResource>("", ForCulture(SupportedCultures::Default().Code));
    for (const auto& culture : SupportedCultures::All()) {
        catalog.Add<SharedResource>(culture.Code, ForCulture(culture.Code));
    }
}

}  // namespace Velmora::UI::Shared::Localization
