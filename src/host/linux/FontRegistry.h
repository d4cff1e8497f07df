#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Velmora::Host::Linux {

class AssetCatalog;

// One font file the client ships with, under the family name pages ask for.
struct AppFont {
    std::string Alias;
    std::filesystem::path File;
};

// The client's fonts, from Debian font packages.
class FontRegistry {
public:
    static const std::vector<AppFont>& AppFonts();
    // The fonts the page's PDF exports embed: VelmoraSans and, for Chinese and Japanese text,
    // VelmoraCjk. They are only served to the page (AddToAssets), never registered with
    // fontconfig: the large CJK font would cost every start-up a scan it does not need.
    static const std::vector<AppFont>& ExportFonts();

    // Makes the fonts known to fontconfig for this process, so native pages can use them.
    // Returns the fonts that could not be registered (a missing file); never throws.
    static std::vector<AppFont> RegisterWithFontconfig(const std::vector<AppFont>& fonts);

    // Serves the fonts from the app's scheme: each file as /fonts/<Alias>.ttf and one stylesheet,
    // /fonts/fonts.css, declaring each alias with @font-face. The font files are mapped into
    // memory for the life of the process. Returns the fonts whose file could not be read.
    static std::vector<AppFont> AddToAssets(AssetCatalog& assets,
                                            const std::vector<AppFont>& fonts);

    // The stylesheet's address.
    static constexpr const char* StylesheetPath = "/fonts/fonts.css";
};

}  // namespace Velmora::Host::Linux
