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

    // The ways a file is put under a name that must not exist yet, in the order they are tried:
    // a rename that refuses an existing target, a hard link (then the staged name is removed),
    // and a copy into a file created exclusively. A file system that refuses one falls back to
    // the next; none of them ever replaces a file.
    enum class PlaceMethod { RenameNoReplace, HardLink, ExclusiveCopy };

    // Puts the complete file `staged` (in the same folder tree) at `target`: true when it was
    // put there (`staged` is gone), false when the name is taken, also by a file that appeared
    // after the name was chosen (nothing changed). Other failures throw std::system_error.
    static bool Place(const std::filesystem::path& staged, const std::filesystem::path& target,
                      PlaceMethod first = PlaceMethod::RenameNoReplace);

    // Moves `staged` into `folder` under the suggested name or the first free numbered variant,
    // never replacing a file; returns where it went. Throws std::system_error when it cannot.
    static std::filesystem::path MoveInto(const std::filesystem::path& staged,
                                          const std::filesystem::path& folder,
                                          std::string_view suggestedName);

    // The suggestion without folders, control characters or leading dots; "download" when
    // nothing is left.
    static std::string SafeFileName(std::string_view suggestedName);
};

}  // namespace Velmora::Host::Linux
