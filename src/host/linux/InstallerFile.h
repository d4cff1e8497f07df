#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Host::Linux {

// A downloaded installer in the client's private update folder. The file is created new
// (exclusively, never through a link, mode 0600) and stays open from the first byte written to
// the moment it is handed to the opener, so what was verified is the file that is opened.
class InstallerFile {
public:
    // The private folder under the user's cache folder (0700, owned by the user; a folder of
    // someone else or a link there is refused with std::system_error).
    static std::filesystem::path PrepareFolder(const std::filesystem::path& folder);

    // Creates `path` (an older file of that name is removed first). Throws std::system_error.
    explicit InstallerFile(std::filesystem::path path);
    ~InstallerFile();
    InstallerFile(const InstallerFile&) = delete;
    InstallerFile& operator=(const InstallerFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Throws std::system_error.
    void Write(std::span<const std::uint8_t> bytes);
    void Flush();

    // Whether the detached Ed25519 `signature` over the whole file verifies with one of the PEM
    // public keys, and the path still names this very file.
    bool IsSignedBy(std::string_view signature, const std::vector<std::string_view>& keys) const;

    // A field of the package's control data ("Version"), read from the file without running
    // anything of it; none when the file is no readable package or lacks the field.
    std::optional<std::string> ControlField(std::string_view field) const;

    // Removes the file from the folder.
    void Delete();

private:
    class Mapping;

    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace Velmora::Host::Linux
