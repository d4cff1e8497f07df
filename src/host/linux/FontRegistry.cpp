#include "host/linux/FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "host/linux/AssetCatalog.h"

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

namespace {

// The catalog serves views; the bytes they point at stay here.
std::string_view Keep(std::string content) {
    static std::mutex mutex;
    static std::deque<std::string> kept;
    std::lock_guard lock(mutex);
    return kept.emplace_back(std::move(content));
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::vector<AppFont> FontRegistry::AddToAssets(AssetCatalog& assets,
                                               const std::vector<AppFont>& fonts) {
    std::vector<AppFont> missing;
    std::string stylesheet;
    for (const auto& font : fonts) {
        auto bytes = ReadWhole(font.File);
        if (!bytes) {
            missing.push_back(font);
            continue;
        }
        const std::string path = "/fonts/" + font.Alias + ".ttf";
        assets.Add(path, Keep(std::move(*bytes)));
        stylesheet += "@font-face { font-family: \"" + font.Alias + "\"; src: url(\"" + path +
                      "\") format(\"truetype\"); font-display: block; }\n";
    }
    assets.Add(StylesheetPath, Keep(std::move(stylesheet)));
    return missing;
}

}  // namespace Velmora::Host::Linux
