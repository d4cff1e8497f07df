#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmora::UI::Shared::Components {

// The fixed texts of the update banner and the update card that are not translated, and the
// number formats they share.
class UpdateTexts {
public:
    static constexpr std::string_view VersionPlaceholder = "—";
    // Between a byte amount and its unit, and between a card label and its value.
    static constexpr std::string_view Separator = " ";
    // Between the downloaded and the total amount.
    static constexpr std::string_view AmountSeparator = " / ";
    static constexpr std::string_view Percent = "%";
    // The built-in sample update the banner shows when forced to.
    static constexpr std::string_view SampleVersion = "9.9.9";
    static constexpr std::string_view SampleDownloadUrl = "https://velmora.example/download";
    static constexpr std::string_view SampleReleaseNotes =
        "A sample update: new answers, faster search.";

    // The first three dot-separated parts of a version; the placeholder for none.
    static std::string FormatVersion(std::string_view version);
    // Bytes in B, KB, MB or GB (powers of 1024) with at most one decimal.
    static std::string FormatBytes(std::int64_t bytes);
};

}  // namespace Velmora::UI::Shared::Components
