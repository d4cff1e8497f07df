/*
 * Turns a suggested name into a plain file name and moves a finished download to a free name in a
 * folder without replacing an existing file. MoveInto tries numbered names in turn, and for each
 * Place lets the file system refuse a taken one, so there is no gap between checking and creating.
 * Place starts with a rename and falls back to a hard link, then to a copy, where the file system
 * lacks the earlier way. False means the name is taken; other failures are thrown as
 * std::system_error.
 */
#include "host/linux/DownloadTarget.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace Velmora::Host::Linux {

namespace {

// Leaves room for the number: 200 bytes plus " (9999)" make 207, below the 255 that Linux file
// systems commonly allow.
constexpr std::size_t kMaxNameBytes = 200;
constexpr int kMaxAttempts = 10000;

// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // Steps back while the first byte to be cut is a continuation byte. If a three-byte character
    // starts at 199, byte 200 is one, so the cut moves to 199 and drops the character whole.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// `name` itself for attempt 0, else "stem (attempt).extension".
std::filesystem::path NumberedName(const std::filesystem::path& folder,
                                   const std::filesystem::path& name, int attempt) {
    if (attempt == 0) return folder / name;
    // Only the last extension counts: "a.tar.gz" becomes "a.tar (1).gz" on attempt 1.
    return folder / (name.stem().string() + " (" + std::to_string(attempt) + ")" +
                     name.extension().string());
}

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Writes all of `in` to `out`; false (errno set) on a failure.
bool CopyAll(int in, int out) {
    char buffer[64 * 1024];
    while (true) {
        const ssize_t read = ::read(in, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return read == 0;
        // write may take fewer bytes than asked, so the rest is offered again until the buffer is
        // out.
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<size_t>(read - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            done += written;
        }
    }
}

// Copies `staged` into a new file at `target` (created exclusively, never through a link), then
// removes `staged`. False when `target` exists.
bool CopyExclusively(const std::filesystem::path& staged, const std::filesystem::path& target) {
    const int out =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        if (errno == EEXIST) return false;
        ThrowErrno("creating " + target.string());
    }
    const int in = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    // The data is flushed to disk before the staged file, the only other copy, is removed.
    const bool copied = in >= 0 && CopyAll(in, out) && ::fsync(out) == 0;
    // Saved here because the close calls below may overwrite errno.
    const int error = errno;
    if (in >= 0) ::close(in);
    // close stands first in the condition so that the descriptor is closed after a failed copy
    // too. The target can be removed because O_EXCL guarantees that this call created it.
    if (::close(out) != 0 || !copied) {
        ::unlink(target.c_str());
        throw std::system_error(copied ? errno : error, std::generic_category(),
                                "copying the download to " + target.string());
    }
    ::unlink(staged.c_str());
    return true;
}

}  // namespace

// The steps build on each other: "../../.bashrc" loses its folders, then its leading dot, and
// becomes "bashrc". A name such as ".." ends up empty and becomes "download".
std::string DownloadTarget::SafeFileName(std::string_view suggestedName) {
    const auto lastSeparator = suggestedName.find_last_of("/\\");
    if (lastSeparator != std::string_view::npos) suggestedName.remove_prefix(lastSeparator + 1);
    std::string name;
    for (char c : suggestedName) {
        // Without the cast, bytes of UTF-8 characters would be negative where char is signed and
        // would be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
    }
    const auto first = name.find_first_not_of(". ");
    name = first == std::string::npos ? std::string() : name.substr(first);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    name = CutUtf8(std::move(name), kMaxNameBytes);
    return name.empty() ? "download" : name;
}

// Only looks for a name and creates nothing, so the name can be taken by the time it is used.
std::filesystem::path DownloadTarget::Choose(const std::filesystem::path& folder,
                                             std::string_view suggestedName) {
    const std::filesystem::path name(SafeFileName(suggestedName));
    auto candidate = folder / name;
    for (int attempt = 1; std::filesystem::exists(candidate) && attempt < kMaxAttempts; ++attempt) {
        candidate = NumberedName(folder, name, attempt);
    }
    return candidate;
}

bool DownloadTarget::Place(const std::filesystem::path& staged, const std::filesystem::path& target,
                           PlaceMethod first) {
    if (first == PlaceMethod::RenameNoReplace) {
        if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            return true;
        }
        if (errno == EEXIST) return false;
        // These errors mean that the kernel or file system does not offer the operation. Others,
        // such as EXDEV for a staged file on another file system, are thrown.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            ThrowErrno("moving the download to " + target.string());
        }
        first = PlaceMethod::HardLink;
    }
    if (first == PlaceMethod::HardLink) {
        // link fails when the target exists, so it never replaces a file. For a moment both names
        // lead to the same content, then the staged one goes.
        if (::link(staged.c_str(), target.c_str()) == 0) {
            ::unlink(staged.c_str());
            return true;
        }
        if (errno == EEXIST) return false;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
            ThrowErrno("linking the download to " + target.string());
        }
    }
    return CopyExclusively(staged, target);
}

std::filesystem::path DownloadTarget::MoveInto(const std::filesystem::path& staged,
                                               const std::filesystem::path& folder,
                                               std::string_view suggestedName) {
    const std::filesystem::path name(SafeFileName(suggestedName));
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const auto target = NumberedName(folder, name, attempt);
        // A taken name leaves the staged file where it is, so the next number can be tried with
        // it.
        if (Place(staged, target)) return target;
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists),
                            "no free name for " + name.string() + " in " + folder.string());
}

}  // namespace Velmora::Host::Linux
