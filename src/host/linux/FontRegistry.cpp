/*
 * Offers fonts in two independent ways: registering their files with fontconfig for native text,
 * and mapping them into memory and publishing them in the asset catalog with a generated
 * stylesheet. Both take a list such as those AppFonts and ExportFonts return, carry on past a font
 * that fails and hand the failures back to the caller. The catalog only receives views, so the
 * bytes behind them stay for the whole process, in mappings that are not unmapped or in a static
 * store.
 */
#include "host/linux/FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <optional>

#include "host/linux/AssetCatalog.h"

namespace Velmora::Host::Linux {

namespace {

// fonts-dejavu-core, fonts-noto-mono and fonts-droid-fallback (scripts/packages.apt).
const AppFont Sans{"VelmoraSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const AppFont Mono{"VelmoraMono", "/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf"};
const AppFont Cjk{"VelmoraCjk", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};

}  // namespace

const std::vector<AppFont>& FontRegistry::AppFonts() {
    // Built on the first call and kept, so the returned reference stays valid for callers that
    // hold on to it.
    static const std::vector<AppFont> fonts = {Sans, Mono};
    return fonts;
}

const std::vector<AppFont>& FontRegistry::ExportFonts() {
    static const std::vector<AppFont> fonts = {Sans, Cjk};
    return fonts;
}

std::vector<AppFont> FontRegistry::RegisterWithFontconfig(const std::vector<AppFont>& fonts) {
    std::vector<AppFont> missing;
    for (const auto& font : fonts) {
        const auto* file = reinterpret_cast<const FcChar8*>(font.File.c_str());
        // The existence test comes first, so a missing file never reaches fontconfig. The null
        // configuration means the current one of this process.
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
    // A deque does not move its elements when it grows at the end. Views into earlier strings stay
    // valid, even into short ones whose characters lie inside the string object.
    static std::deque<std::string> kept;
    std::lock_guard lock(mutex);
    return kept.emplace_back(std::move(content));
}

// The file mapped read-only for the life of the process: its pages are read from the page cache
// when the page fetches the font, so a font that is never fetched costs no memory.
std::optional<std::string_view> MapWhole(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat status {};
    // Opening a directory for reading succeeds too, so only a regular file is accepted.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // mmap refuses a length of zero, so an empty file skips it and yields an empty view, which
    // counts as found. A mapping outlives its descriptor, which can be closed straight away.
    void* mapped =
        size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    ::close(descriptor);
    if (mapped == MAP_FAILED) return std::nullopt;
    if (mapped == nullptr) return std::string_view();
    return std::string_view(static_cast<const char*>(mapped), size);
}

}  // namespace

std::vector<AppFont> FontRegistry::AddToAssets(AssetCatalog& assets,
                                               const std::vector<AppFont>& fonts) {
    std::vector<AppFont> missing;
    std::string stylesheet;
    for (const auto& font : fonts) {
        const auto bytes = MapWhole(font.File);
        if (!bytes) {
            missing.push_back(font);
            continue;
        }
        // The alias serves as both file name and family name: VelmoraSans is fetched from
        // /fonts/VelmoraSans.ttf.
        const std::string path = "/fonts/" + font.Alias + ".ttf";
        assets.Add(path, *bytes);
        stylesheet += "@font-face { font-family: \"" + font.Alias + "\"; src: url(\"" + path +
                      "\") format(\"truetype\"); font-display: block; }\n";
    }
    // Added even when no font could be mapped; the stylesheet is then empty.
    assets.Add(StylesheetPath, Keep(std::move(stylesheet)));
    return missing;
}

}  // namespace Velmora::Host::Linux
