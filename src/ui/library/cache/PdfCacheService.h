#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/text/DateTime.h"
#include "shared/services/IKeychain.h"
#include "shared/services/IPdfCacheService.h"

namespace Velmora::Runtime {
class SqliteConnection;
}

namespace Velmora::Desktop::Services {

// The encrypted offline document cache. Each cached document version is one file in the
// documents folder, encrypted (EncryptionHelper's blob format) with a per-installation content
// key kept in the keychain; an SQLite index holds one row per version and keeps the cache within
// DefaultLimitMegabytes by evicting the least recently read entries after each store. Its set-up
// (on the first call) removes files of the documents folder that no row names, which a store cut
// off by a kill or a full disk leaves behind.
//
// Every index access is one "database step": it holds the database lock and runs on the thread
// pool with a connection opened for the step. Encryption, decryption and file I/O also run on
// the thread pool; no continuation needs the caller's dispatcher.
//
// Create it with std::make_shared: the eviction started after a store keeps the service alive.
// Diagnostics are plain lines on standard output and never carry the content key.
class PdfCacheService : public Velmora::Shared::Services::IPdfCacheService,
                        public std::enable_shared_from_this<PdfCacheService> {
public:
    static constexpr int DefaultLimitMegabytes = 500;
    static constexpr const char* ContentKeyEntry = "offline-documents-content-key";

    // Creates the cache folders (private, 0700) under cacheRoot; throws std::system_error when
    // they cannot be made.
    PdfCacheService(std::shared_ptr<Shared::Services::IKeychain> keychain,
                    std::filesystem::path cacheRoot = DefaultCacheRoot());

    // The cache's folder in the client's cache folder ($XDG_CACHE_HOME/<app>/).
    static std::filesystem::path DefaultCacheRoot();

    Runtime::Task<std::optional<Bytes>> GetCachedPdfAsync(int resourceVersionId) override;
    Runtime::Task<> CachePdfAsync(int resourceVersionId, int resourceId, int versionNumber,
                                  std::shared_ptr<const Bytes> document,
                                  std::string title) override;
    Runtime::Task<bool> IsCachedAsync(int resourceVersionId) override;
    Runtime::Task<> ClearCacheAsync() override;
    Runtime::Task<std::int64_t> GetCacheSizeAsync() override;
    Runtime::Task<> EvictOldEntriesAsync(int maxSizeMegabytes) override;
    Runtime::Task<std::vector<Velmora::Shared::Models::Cache::PdfCacheMetadata>>
    GetAllCachedPdfsAsync() override;
    Runtime::Task<> RemoveCachedPdfAsync(int resourceVersionId) override;

    const std::filesystem::path& DocumentsFolder() const noexcept { return documentsFolder_; }
    const std::filesystem::path& DatabasePath() const noexcept { return databasePath_; }
    // The file a version is cached in; the same three numbers always give the same file.
    std::filesystem::path DocumentPath(int resourceVersionId, int resourceId,
                                       int versionNumber) const;

private:
    using Connection = Runtime::SqliteConnection;

    // False when the cache is off for this run (its key could not be read).
    Runtime::Task<bool> EnsureInitializedAsync();
    // The stored key, or a new one when the keychain was read and held none; nothing when the
    // keychain could not be read.
    Runtime::Task<std::optional<std::string>> GetOrCreateEncryptionKeyAsync();
    Runtime::Task<> InitializeDatabaseAsync();
    // Runs `step` on the thread pool with a connection to the index, holding the database lock.
    template <class Step>
    auto DatabaseStepAsync(Step step) -> Runtime::Task<std::invoke_result_t<Step&, Connection&>>;
    Runtime::Task<> DiscardUnreadableAsync(int resourceVersionId, Runtime::DateTime dateCached);
    void StartEviction();

    std::shared_ptr<Shared::Services::IKeychain> keychain_;
    std::filesystem::path cacheRoot_;
    std::filesystem::path documentsFolder_;
    std::filesystem::path databasePath_;
    std::string contentKey_;
    Runtime::AsyncSemaphore databaseLock_{1, 1};
    Runtime::AsyncSemaphore initializationLock_{1, 1};
    std::atomic<bool> initialized_{false};
    std::atomic<bool> offForRun_{false};
};

}  // namespace Velmora::Desktop::Services
