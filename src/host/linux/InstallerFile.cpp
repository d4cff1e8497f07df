/*
 * Writes a downloaded installer to a private folder and checks its signature and package fields
 * through one descriptor that stays open for the object's life. The order is PrepareFolder, the
 * constructor, Write until the data is complete, Flush, and then the checks. IsSignedBy and
 * ControlField each map the file afresh and refuse it when the path no longer leads to the open
 * descriptor's file. System calls that fail while creating or writing throw, whereas a failed
 * check gives false or no value.
 */
#include "host/linux/InstallerFile.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "host/linux/DebianPackage.h"
#include "runtime/io/XdgFolders.h"

namespace Velmora::Host::Linux {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Device and inode are compared together because inode numbers are unique within one file system
// only. lstat does not follow a link, so a link put in the file's place counts as a different
// file, even one that points back to it.
bool SameFile(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           S_ISREG(named.st_mode) && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool Verifies(std::string_view pem, std::string_view signature, const void* data,
              std::size_t size) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, hence the null arguments, and is verified in one call over
    // the whole message. The result must equal 1, since OpenSSL reports some errors as negative
    // values, which would otherwise count as true.
    return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), static_cast<const unsigned char*>(data), size) == 1;
}

}  // namespace

std::filesystem::path InstallerFile::PrepareFolder(const std::filesystem::path& folder) {
    Runtime::XdgFolders::EnsurePrivateFolder(folder);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) ThrowErrno("examining " + folder.string());
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw std::system_error(std::make_error_code(std::errc::permission_denied),
                                folder.string() + " is not a folder of this user");
    }
    // The owner is checked before the mode is changed. Mode 0755 & 0077 gives 0055, so the folder
    // is tightened; 0700 gives 0 and is left alone.
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        ThrowErrno("making " + folder.string() + " private");
    }
    return folder;
}

InstallerFile::InstallerFile(std::filesystem::path path) : path_(std::move(path)) {
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) ThrowErrno("replacing " + path_.string());
    // O_EXCL fails if anything has taken the name since the unlink. The descriptor is opened for
    // reading too, because the later mapping needs it.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) ThrowErrno("creating " + path_.string());
}

InstallerFile::~InstallerFile() {
    if (fd_ >= 0) ::close(fd_);
}

void InstallerFile::Write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("writing " + path_.string());
        }
        // A write may take fewer bytes than asked: if 4 of 10 are written, the loop goes on with
        // the remaining 6.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void InstallerFile::Flush() {
    if (::fsync(fd_) != 0) ThrowErrno("flushing " + path_.string());
}

// The whole file mapped for reading, while the path still names it; empty when it cannot be.
class InstallerFile::Mapping {
public:
    Mapping(int fd, const std::filesystem::path& path) {
        struct stat info {};
        // A mapping of length zero is an error, so an empty file ends here as well.
        if (::fstat(fd, &info) != 0 || info.st_size <= 0 || !SameFile(fd, path)) return;
        const auto size = static_cast<std::size_t>(info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) return;
        bytes_ = {static_cast<const std::uint8_t*>(data), size};
    }
    // Empty bytes mean that nothing was mapped, so there is nothing to unmap.
    ~Mapping() {
        if (!bytes_.empty()) ::munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
    }
    // A copy would unmap the same pages twice.
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
};

bool InstallerFile::IsSignedBy(std::string_view signature,
                               const std::vector<std::string_view>& keys) const {
    // The mapping must live as long as the bytes are used; one matching key is enough.
    const Mapping mapping(fd_, path_);
    const auto bytes = mapping.Bytes();
    if (bytes.empty()) return false;
    for (const auto key : keys) {
        if (!key.empty() && Verifies(key, signature, bytes.data(), bytes.size())) return true;
    }
    return false;
}

std::optional<std::string> InstallerFile::ControlField(std::string_view field) const {
    const Mapping mapping(fd_, path_);
    if (mapping.Bytes().empty()) return std::nullopt;
    return DebianPackage::ControlField(mapping.Bytes(), field);
}

void InstallerFile::Delete() {
    // A different file that now has this name is left in place.
    if (SameFile(fd_, path_)) ::unlink(path_.c_str());
}

}  // namespace Velmora::Host::Linux
