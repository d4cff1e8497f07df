#include "ui/shell/components/UpdateTexts.h"

#include <array>
#include <charconv>

namespace Velmora::UI::Shared::Components {

std::string UpdateTexts::FormatVersion(std::string_view version) {
    if (version.empty()) return std::string(VersionPlaceholder);
    std::size_t end = 0;
    for (int part = 0; part < 3; ++part) {
        end = version.find('.', end == 0 && part == 0 ? 0 : end + 1);
        if (end == std::string_view::npos) return std::string(version);
    }
    return std::string(version.substr(0, end));
}

std::string UpdateTexts::FormatBytes(std::int64_t bytes) {
    static constexpr std::array<std::string_view, 4> kUnits = {"B", "KB", "MB", "GB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024.0 && unit < kUnits.size() - 1) {
        value /= 1024.0;
        ++unit;
    }
    // std::to_chars writes the invariant form whatever the C library's locale (GTK sets the
    // desktop's at start, and a German desktop would write a decimal comma).
    char number[64] = {};
    const auto written =
        std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 1);
    std::string text(number, written.ptr);
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    return text + std::string(Separator) + std::string(kUnits[unit]);
}

}  // namespace Velmora::UI::Shared::Components
