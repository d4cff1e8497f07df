#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Velmora::Host::Linux {

// One font file the client ships with, under the family name pages ask for.
struct AppFont {
    std::string Alias;
    std::filesystem::path File;
};

// The client's fonts, from Debian font packages.
class FontRegistry {
public:
    static const std::vector<AppFont>& AppFonts();

    // Makes the fonts known to fontconfig for this process, so native pages can use them.
    // Returns the fonts that could not be registered (a missing file); never throws.
    static std::vector<AppFont> RegisterWithFontconfig(const std::vector<AppFont>& fonts);
};

}  // namespace Velmora::Host::Linux
