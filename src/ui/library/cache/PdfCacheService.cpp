#include "ui/library/cache/PdfCacheService.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>

#include "runtime/io/AtomicFileWriter.h"
#include "runtime/io/XdgFolders.h"
#include "runtime/sqlite/SqliteConnection.h"
#include "runtime/sqlite/SqliteQuery.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "runtime/tasks/SemaphoreRelease.h"
#include "runtime/tasks/ThreadPool.h"
#include "shared/utilities/CryptographicException.h"
#include "shared/utilities/EncryptionHelper.h"
#include "ui/library/cache/PdfCacheEntity.h"

namespace Velmora::Desktop::Services {

namespace {

namespace fs = std::filesystem;
using Velmora::Shared::Utilities::CryptographicException;
using Velmora::Shared::Utilities::EncryptionHelper;
using Bytes = Velmora::Shared::Services::IPdfCacheService::Bytes;
using Runtime::DateTime;
using Runtime::SqliteOrder;
using Runtime::SqliteQuery;
using Runtime::ThreadPool;

constexpr const char* kCacheFolderName = "offline-documents";
constexpr const char* kDocumentsFolderName = "documents";
constexpr const char* kDatabaseFileName = "index.db";
// Run after the table exists on every start, so each must succeed on an existing database.
constexpr const char* kSetUpStatements =
    "CREATE INDEX IF NOT EXISTS IX_PdfCache_LastAccessed ON PdfCache (LastAccessed);"
    "CREATE INDEX IF NOT EXISTS IX_PdfCache_ResourceId ON PdfCache (ResourceId);"
    "PRAGMA journal_mode = WAL;";
constexpr const char* kTotalSizeSql = "SELECT COALESCE(SUM(FileSize), 0) FROM PdfCache";
constexpr std::string_view kDocumentSignature = "%PDF-";
// PDF readers accept a document whose header starts anywhere in its first 1,024 bytes.
constexpr std::size_t kSignatureWindowBytes = 1024;
constexpr std::int64_t kBytesPerMegabyte = 1 << 20;
constexpr std::size_t kReadPieceBytes = 64 * 1024;

void Log(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cout << "[offline cache] " << line << std::endl;
}

// A cached file split into its IV and its ciphertext, each read into a buffer of its own, so
// that the ciphertext can be decrypted where it lies.
struct EncryptedFile {
    std::array<std::uint8_t, EncryptionHelper::BlockSizeBytes> Iv{};
    Bytes CipherText;
};

EncryptedFile ReadEncryptedFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::system_error(errno, std::generic_category(), "Cannot open " + path.string());
    const auto size = fs::file_size(path);
    if (size < EncryptionHelper::BlockSizeBytes) {
        throw std::invalid_argument("Encrypted data is shorter than its IV: " + path.string());
    }
    EncryptedFile file;
    in.read(reinterpret_cast<char*>(file.Iv.data()), static_cast<std::streamsize>(file.Iv.size()));
    // Read in pieces appended to a reserved buffer: sizing the buffer first would zero-fill
    // memory that the read overwrites at once.
    const std::size_t length = size - file.Iv.size();
    file.CipherText.reserve(length);
    std::vector<char> piece(kReadPieceBytes);
    while (in && file.CipherText.size() < length) {
        const auto wanted = std::min(piece.size(), length - file.CipherText.size());
        in.read(piece.data(), static_cast<std::streamsize>(wanted));
        const auto* read = reinterpret_cast<const std::uint8_t*>(piece.data());
        file.CipherText.insert(file.CipherText.end(), read, read + in.gcount());
    }
    if (!in) throw std::runtime_error("Cannot read " + path.string());
    return file;
}

// Decrypts a cached file. Without an authentication tag a wrong key or a damaged file can pass
// the padding check; what does not start like a PDF is treated as a failed decryption.
Bytes DecryptDocument(const fs::path& path, const std::string& key) {
    EncryptedFile file = ReadEncryptedFile(path);
    Bytes plain = EncryptionHelper::DecryptInPlace(file.Iv, std::move(file.CipherText), key);
    const std::string_view start(reinterpret_cast<const char*>(plain.data()),
                                 std::min(plain.size(), kSignatureWindowBytes));
    if (start.find(kDocumentSignature) == std::string_view::npos) {
        throw CryptographicException("The decrypted file is not a PDF document.");
    }
    return plain;
}

void RemoveIfExists(const fs::path& path) {
    if (fs::exists(path)) fs::remove(path);
}

// Files of the documents folder that no row names: the temporary file of a store that was cut
// off (the client killed, the disk full) or a whole file whose row was never written. Nothing
// would ever read or evict them.
void RemoveUnindexedFiles(Runtime::SqliteConnection& connection, const fs::path& folder) {
    std::set<fs::path> indexed;
    for (const auto& row : connection.Select(SqliteQuery<PdfCacheEntity>())) {
        indexed.insert(fs::path(row.FilePath).lexically_normal());
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || indexed.contains(entry.path().lexically_normal()))
            continue;
        if (fs::remove(entry.path(), error)) {
            Log("removed an unindexed file: " + entry.path().filename().string());
        }
    }
}

}  // namespace

PdfCacheService::PdfCacheService(std::shared_ptr<Shared::Services::IKeychain> keychain,
                                 std::filesystem::path cacheRoot)
    : keychain_(std::move(keychain)),
      cacheRoot_(std::move(cacheRoot)),
      documentsFolder_(cacheRoot_ / kDocumentsFolderName),
      databasePath_(cacheRoot_ / kDatabaseFileName) {
    Runtime::XdgFolders::EnsurePrivateFolder(cacheRoot_);
    Runtime::XdgFolders::EnsurePrivateFolder(documentsFolder_);
}

std::filesystem::path PdfCacheService::DefaultCacheRoot() {
    return Runtime::XdgFolders::AppCacheFolder() / kCacheFolderName;
}

std::filesystem::path PdfCacheService::DocumentPath(int resourceVersionId, int resourceId,
                                                    int versionNumber) const {
    return documentsFolder_ /
           ("document_" + std::to_string(resourceVersionId) + "_" + std::to_string(resourceId) +
            "_" + std::to_string(versionNumber) + ".pdf.enc");
}

template <class Step>
auto PdfCacheService::DatabaseStepAsync(Step step)
    -> Runtime::Task<std::invoke_result_t<Step&, Connection&>> {
    co_await databaseLock_.WaitAsync().ConfigureAwait(false);
    Runtime::SemaphoreRelease release(databaseLock_);
    // Every task is made before its await: GCC 12 destroys some temporaries of a co_await
    // operand twice (lambdas and arguments that own memory), so operands here are plain names.
    auto work =
        ThreadPool::Shared().RunAsync([path = databasePath_, step = std::move(step)]() mutable {
            const auto connection = Connection::Open(path);
            return step(*connection);
        });
    co_return co_await work.ConfigureAwait(false);
}

Runtime::Task<bool> PdfCacheService::EnsureInitializedAsync() {
    if (initialized_.load(std::memory_order_acquire)) co_return true;
    if (offForRun_.load(std::memory_order_acquire)) co_return false;
    co_await initializationLock_.WaitAsync().ConfigureAwait(false);
    Runtime::SemaphoreRelease release(initializationLock_);
    if (initialized_.load(std::memory_order_acquire)) co_return true;
    if (offForRun_.load(std::memory_order_acquire)) co_return false;
    std::exception_ptr failure;
    try {
        Log("initialising");
        auto key = co_await GetOrCreateEncryptionKeyAsync();
        if (!key) {
            // A locked keyring or a missing Secret Service passes: the cached documents stay as
            // they are for a later run, and this run neither reads nor stores nor deletes any.
            Log("the keychain could not be read: the cache is off for this run");
            offForRun_.store(true, std::memory_order_release);
            co_return false;
        }
        contentKey_ = std::move(*key);
        Log("content key ready");
        co_await InitializeDatabaseAsync();
        Log("index database ready: " + databasePath_.string());
        initialized_.store(true, std::memory_order_release);
        Log("initialised");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Log("initialisation failed: " + Runtime::ExceptionMessage(failure));
        std::rethrow_exception(failure);
    }
    co_return true;
}

Runtime::Task<std::optional<std::string>> PdfCacheService::GetOrCreateEncryptionKeyAsync() {
    std::optional<std::string> stored;
    try {
        auto read = keychain_->GetAsync(ContentKeyEntry);
        stored = co_await read.ConfigureAwait(false);
    } catch (...) {
        // Not read: a new key now would make every cached document unreadable.
        co_return std::nullopt;
    }
    if (stored && !stored->empty()) co_return stored;
    std::string key = EncryptionHelper::GenerateKey();
    try {
        auto write = keychain_->SetAsync(ContentKeyEntry, key);
        co_await write.ConfigureAwait(false);
    } catch (...) {
        // Refused: the key serves this run only and is kept nowhere else, never in the clear.
    }
    co_return key;
}

Runtime::Task<> PdfCacheService::InitializeDatabaseAsync() {
    // A named task: a lambda that owns memory must not be a temporary of the co_await operand
    // (see DatabaseStepAsync).
    auto setUp = DatabaseStepAsync([folder = documentsFolder_](Connection& connection) {
        connection.CreateTable<PdfCacheEntity>();
        connection.ExecuteScript(kSetUpStatements);
        RemoveUnindexedFiles(connection, folder);
    });
    co_await setUp;
}

Runtime::Task<std::optional<PdfCacheService::Bytes>> PdfCacheService::GetCachedPdfAsync(
    int resourceVersionId) {
    if (!co_await EnsureInitializedAsync()) co_return std::nullopt;
    const std::optional<PdfCacheEntity> entry =
        co_await DatabaseStepAsync([resourceVersionId](Connection& connection) {
            auto row = connection.Find<PdfCacheEntity>(resourceVersionId);
            if (!row) return row;
            if (!fs::exists(row->FilePath)) {
                connection.Delete<PdfCacheEntity>(resourceVersionId);
                return std::optional<PdfCacheEntity>();
            }
            row->LastAccessed = DateTime::UtcNow();
            connection.Update(*row);
            return row;
        });
    if (!entry) co_return std::nullopt;

    std::exception_ptr failure;
    try {
        auto decryption =
            ThreadPool::Shared().RunAsync([path = fs::path(entry->FilePath), key = contentKey_] {
                return DecryptDocument(path, key);
            });
        // Given up, so the 50 MB the work item made are moved here, not copied.
        Bytes document = co_await std::move(decryption).ConfigureAwait(false);
        Log("hit: version " + std::to_string(resourceVersionId));
        co_return document;
    } catch (...) {
        failure = std::current_exception();
    }
    Log("cannot read version " + std::to_string(resourceVersionId) + ": " +
        Runtime::ExceptionMessage(failure));
    co_await DiscardUnreadableAsync(resourceVersionId, entry->DateCached);
    co_return std::nullopt;
}

// A file that cannot be decrypted never will be: the entry is removed so that the next open
// downloads the document again. An entry stored again meanwhile (a new DateCached) is kept.
Runtime::Task<> PdfCacheService::DiscardUnreadableAsync(int resourceVersionId,
                                                        Runtime::DateTime dateCached) {
    try {
        co_await DatabaseStepAsync([resourceVersionId, dateCached](Connection& connection) {
            const auto row = connection.Find<PdfCacheEntity>(resourceVersionId);
            if (!row || row->DateCached != dateCached) return;
            RemoveIfExists(row->FilePath);
            connection.Delete<PdfCacheEntity>(resourceVersionId);
        });
    } catch (const std::exception& e) {
        Log("cannot remove unreadable version " + std::to_string(resourceVersionId) + ": " +
            e.what());
    }
}

Runtime::Task<> PdfCacheService::CachePdfAsync(int resourceVersionId, int resourceId,
                                               int versionNumber,
                                               std::shared_ptr<const Bytes> document,
                                               std::string title) {
    if (!document) throw std::invalid_argument("CachePdfAsync needs the document");
    if (!co_await EnsureInitializedAsync()) co_return;
    const fs::path path = DocumentPath(resourceVersionId, resourceId, versionNumber);
    // Each store writes a temporary file of its own and renames it into place, so two stores
    // of the same version never interleave their bytes in one file.
    auto write =
        ThreadPool::Shared().RunAsync([document = std::move(document), key = contentKey_, path] {
            // Encrypted straight into the file: no second buffer as large as the document.
            Runtime::AtomicFileWriter::Write(path, [&](const auto& writeOut) {
                EncryptionHelper::EncryptTo(*document, key, writeOut);
            });
            return static_cast<std::int64_t>(EncryptionHelper::BlobSize(document->size()));
        });
    const std::int64_t fileSize = co_await write.ConfigureAwait(false);

    PdfCacheEntity row;
    row.ResourceVersionId = resourceVersionId;
    row.ResourceId = resourceId;
    row.VersionNumber = versionNumber;
    row.FilePath = path.string();
    row.FileSize = fileSize;
    row.LastAccessed = DateTime::UtcNow();
    row.DateCached = DateTime::UtcNow();
    row.IsEncrypted = true;
    row.Title = std::move(title);

    co_await databaseLock_.WaitAsync().ConfigureAwait(false);
    Runtime::SemaphoreRelease release(databaseLock_);
    std::exception_ptr failure;
    try {
        auto indexing = ThreadPool::Shared().RunAsync([this, &row] {
            const auto connection = Connection::Open(databasePath_);
            if (const auto existing = connection->Find<PdfCacheEntity>(row.ResourceVersionId)) {
                if (existing->FilePath != row.FilePath) RemoveIfExists(existing->FilePath);
                connection->Update(row);
            } else {
                connection->Insert(row);
            }
        });
        co_await indexing.ConfigureAwait(false);
        Log("stored version " + std::to_string(resourceVersionId) + " of resource " +
            std::to_string(resourceId) + ", number " + std::to_string(versionNumber));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Log("cannot index version " + std::to_string(resourceVersionId) + ": " +
            Runtime::ExceptionMessage(failure));
        std::error_code ignored;
        fs::remove(path, ignored);
        co_return;
    }
    // The row is committed: a failure to start the eviction must not cost the new file.
    try {
        StartEviction();
    } catch (const std::exception& e) {
        Log("cannot start the eviction after storing version " + std::to_string(resourceVersionId) +
            ": " + e.what());
    }
}

// The eviction waits for the database lock, so it runs after the store that started it.
void PdfCacheService::StartEviction() {
    ThreadPool::Shared().Post([self = shared_from_this()] {
        const auto eviction = self->EvictOldEntriesAsync(DefaultLimitMegabytes);
        eviction.OnCompleted([self] {});
    });
}

Runtime::Task<bool> PdfCacheService::IsCachedAsync(int resourceVersionId) {
    if (!co_await EnsureInitializedAsync()) co_return false;
    co_return co_await DatabaseStepAsync([resourceVersionId](Connection& connection) {
        const auto row = connection.Find<PdfCacheEntity>(resourceVersionId);
        return row && fs::exists(row->FilePath);
    });
}

Runtime::Task<> PdfCacheService::ClearCacheAsync() {
    if (!co_await EnsureInitializedAsync()) co_return;
    co_await DatabaseStepAsync([this](Connection& connection) {
        if (fs::exists(documentsFolder_)) {
            for (const auto& entry : fs::directory_iterator(documentsFolder_)) {
                if (!entry.is_directory()) fs::remove(entry.path());
            }
        }
        connection.DeleteAll<PdfCacheEntity>();
        Log("cleared");
    });
}

Runtime::Task<std::int64_t> PdfCacheService::GetCacheSizeAsync() {
    if (!co_await EnsureInitializedAsync()) co_return 0;
    co_return co_await DatabaseStepAsync([](Connection& connection) {
        return connection.ExecuteScalar<std::int64_t>(kTotalSizeSql);
    });
}

Runtime::Task<> PdfCacheService::EvictOldEntriesAsync(int maxSizeMegabytes) {
    if (!co_await EnsureInitializedAsync()) co_return;
    co_await DatabaseStepAsync([maxSizeMegabytes](Connection& connection) {
        const std::int64_t limit = static_cast<std::int64_t>(maxSizeMegabytes) * kBytesPerMegabyte;
        auto total = connection.ExecuteScalar<std::int64_t>(kTotalSizeSql);
        if (total <= limit) return;
        const auto rows =
            connection.Select(SqliteQuery<PdfCacheEntity>().OrderBy(&PdfCacheEntity::LastAccessed));
        for (const auto& row : rows) {
            if (total <= limit) break;
            RemoveIfExists(row.FilePath);
            connection.Delete<PdfCacheEntity>(row.ResourceVersionId);
            total -= row.FileSize;
            Log("evicted version " + std::to_string(row.ResourceVersionId));
        }
    });
}

Runtime::Task<std::vector<Velmora::Shared::Models::Cache::PdfCacheMetadata>>
PdfCacheService::GetAllCachedPdfsAsync() {
    if (!co_await EnsureInitializedAsync()) co_return {};
    co_return co_await DatabaseStepAsync([](Connection& connection) {
        std::vector<Velmora::Shared::Models::Cache::PdfCacheMetadata> entries;
        for (const auto& row : connection.Select(SqliteQuery<PdfCacheEntity>().OrderBy(
                 &PdfCacheEntity::LastAccessed, SqliteOrder::Descending))) {
            entries.push_back(row.ToDto());
        }
        return entries;
    });
}

Runtime::Task<> PdfCacheService::RemoveCachedPdfAsync(int resourceVersionId) {
    if (!co_await EnsureInitializedAsync()) co_return;
    co_await DatabaseStepAsync([resourceVersionId](Connection& connection) {
        const auto row = connection.Find<PdfCacheEntity>(resourceVersionId);
        if (!row) return;
        RemoveIfExists(row->FilePath);
        connection.Delete<PdfCacheEntity>(resourceVersionId);
        Log("removed version " + std::to_string(resourceVersionId));
    });
}

}  // namespace Velmora::Desktop::Services
