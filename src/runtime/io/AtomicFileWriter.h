#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace Velmora::Runtime {

// Replaces a file's contents so that a reader, or the file after a crash or power cut, shows
// either the old contents whole or the new contents whole: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the target.
// Missing parent folders are created private (0700); the file is private (0600).
// Throws std::system_error when any step fails; the old file is then untouched and the
// temporary file is removed.
class AtomicFileWriter {
public:
    static void Write(const std::filesystem::path& file, std::string_view contents);
    static void Write(const std::filesystem::path& file, std::span<const std::uint8_t> contents);

    // Appends a piece of the new contents; valid only during the producer's call.
    using PieceWriter = std::function<void(std::span<const std::uint8_t> piece)>;
    // As Write, with contents that `produce` hands to the writer it is given, piece by piece, so
    // that they never need to be in memory whole. What `produce` throws leaves the old file.
    static void Write(const std::filesystem::path& file,
                      const std::function<void(const PieceWriter& write)>& produce);
};

}  // namespace Velmora::Runtime
