#pragma once

#include <filesystem>
#include <string_view>

namespace Velmora::Host::Linux {

// Where a download started by a page is saved: a file of the download folder named after the
// page's suggestion, reduced to a plain file name, never replacing an existing file.
class DownloadTarget {
public:
    static std::filesystem::path Choose(const std::filesystem::path& folder,
                                        std::string_view suggestedName);

    // The suggestion without folders, control characters or leading dots; "download" when
    // nothing is left.
    static std::string SafeFileName(std::string_view suggestedName);
};

}  // namespace Velmora::Host::Linux
