/*
 * Writes a file by filling a temporary sibling and renaming it over the target. The Write
 * overloads all end in WriteWith, which ensures the folder, creates the temporary file, lets a
 * callback fill it, commits it and syncs the folder, in that order. TemporaryFile owns both
 * descriptor and path, so its destructor cleans up whichever step throws.
 */
#include "runtime/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "runtime/io/XdgFolders.h"

namespace Velmora::Runtime {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Closes the descriptor and removes the temporary file unless the write was committed.
class TemporaryFile {
public:
    // The suffix is added to the full target path, so both names share a folder and rename need
    // not cross file systems.
    explicit TemporaryFile(const std::filesystem::path& target)
        : path_(target.string() + ".XXXXXX") {
        // mkstemp overwrites the six X in place, so it needs a mutable copy.
        std::string pattern = path_.string();
        descriptor_ = mkstemp(pattern.data());  // created 0600
        if (descriptor_ < 0) ThrowErrno("Cannot create a temporary file for", target);
        path_ = pattern;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (descriptor_ >= 0) close(descriptor_);
        if (!committed_) unlink(path_.c_str());
    }

    void WriteAll(const char* data, std::size_t size) {
        while (size > 0) {
            // write may take fewer bytes than asked: 4 of 10 moves data on by 4 and leaves 6.
            const ssize_t written = write(descriptor_, data, size);
            if (written < 0) {
                if (errno == EINTR) continue;
                ThrowErrno("Cannot write", path_);
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void CommitAs(const std::filesystem::path& target) {
        // Flushed before the rename, or a crash could leave the new name on incomplete contents.
        if (fsync(descriptor_) != 0) ThrowErrno("Cannot flush", path_);
        const int closed = close(descriptor_);
        // Cleared before the check so that the destructor does not close the same number twice.
        descriptor_ = -1;
        if (closed != 0) ThrowErrno("Cannot close", path_);
        if (rename(path_.c_str(), target.c_str()) != 0) ThrowErrno("Cannot replace", target);
        committed_ = true;
    }

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// Makes the rename itself durable.
void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not an error: the new contents are already in place.
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

template <class Fill>
void WriteWith(const std::filesystem::path& file, const Fill& fill) {
    // A bare name such as "a.json" has no parent path, and an empty path cannot be opened.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    XdgFolders::EnsurePrivateFolder(folder);
    TemporaryFile temporary(file);
    fill(temporary);
    temporary.CommitAs(file);
    SyncFolder(folder);
}

void WriteBytes(const std::filesystem::path& file, const char* data, std::size_t size) {
    WriteWith(file, [&](TemporaryFile& temporary) { temporary.WriteAll(data, size); });
}

}  // namespace

void AtomicFileWriter::Write(const std::filesystem::path& file, std::string_view contents) {
    WriteBytes(file, contents.data(), contents.size());
}

void AtomicFileWriter::Write(const std::filesystem::path& file,
                             std::span<const std::uint8_t> contents) {
    WriteBytes(file, reinterpret_cast<const char*>(contents.data()), contents.size());
}

void AtomicFileWriter::Write(const std::filesystem::path& file,
                             const std::function<void(const PieceWriter& write)>& produce) {
    WriteWith(file, [&](TemporaryFile& temporary) {
        produce([&](std::span<const std::uint8_t> piece) {
            temporary.WriteAll(reinterpret_cast<const char*>(piece.data()), piece.size());
        });
    });
}

}  // namespace Velmora::Runtime
