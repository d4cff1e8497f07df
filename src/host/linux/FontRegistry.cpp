#include "host/linux/FontRegistry.h"

#include <fontconfig/fontconfig.h>

namespace Velmora::Host::Linux {

const std::vector<AppFont>& FontRegistry::AppFonts() {
    // fonts-dejavu-core and fonts-noto-mono (scripts/packages.apt).
    static const std::vector<AppFont> fonts = {
        {"VelmoraSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"VelmoraMono", "/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf"},
    };
    return fonts;
}

std::vector<AppFont> FontRegistry::RegisterWithFontconfig(const std::vector<AppFont>& fonts) {
    std::vector<AppFont> missing;
    for (const auto& font : fonts) {
        const auto* file = reinterpret_cast<const FcChar8*>(font.File.c_str());
        if (!std::filesystem::exists(font.File) || !FcConfigAppFontAddFile(nullptr, file)) {
            missing.push_back(font);
        }
    }
    return missing;
}

}  // namespace Velmora::Host::Linux
