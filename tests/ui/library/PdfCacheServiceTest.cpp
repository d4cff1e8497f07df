// The offline document cache against real SQLite, OpenSSL and the Secret Service. Run by
// tests/host/run-with-keyring.sh inside a private D-Bus session with an unlocked keyring.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "host/linux/LibsecretKeychain.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/text/Guid.h"
#include "shared/services/KeychainException.h"
#include "ui/library/cache/PdfCacheService.h"

namespace Velmora::Desktop::Services {
namespace {

namespace fs = std::filesystem;
using Bytes = PdfCacheService::Bytes;
using Host::Linux::LibsecretKeychain;
using Shared::Services::IKeychain;

// A document of exactly `size` bytes that starts like a PDF.
Bytes Document(std::size_t size, std::uint8_t fill = 'x') {
    Bytes bytes(size, fill);
    const std::string_view header = "%PDF-1.7\n";
    std::copy_n(header.begin(), std::min(header.size(), size), bytes.begin());
    return bytes;
}

// Size of a document whose encrypted file is exactly `fileSize` bytes (a multiple of 16, ≥ 32).
std::size_t PlainSizeFor(std::int64_t fileSize) {
    // The file holds 16 bytes ahead of the ciphertext, and padding adds 1 to 16 bytes to fill the
    // last block. A document whose length is a multiple of 16 gets a whole extra block, so the
    // file is 32 bytes longer: 524,256 bytes become 524,288.
    return static_cast<std::size_t>(fileSize - 32);
}

unsigned Mode(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // Keeps the permission bits and drops the file type, so files and folders can be compared with
    // plain octal modes.
    return info.st_mode & 0777;
}

// Counts reads and can refuse stores, around the real keychain.
class ObservedKeychain : public IKeychain {
public:
    explicit ObservedKeychain(std::shared_ptr<IKeychain> inner) : inner_(std::move(inner)) {}
    Runtime::Task<std::optional<std::string>> GetAsync(std::string key) override {
        ++Reads;
        // Thrown from the call itself, not through a returned task. It means that the key cannot
        // be read for now, unlike an absent key, which comes back as nullopt.
        if (FailReads) {
            throw Shared::Services::KeychainException(
                Shared::Services::KeychainErrorKind::Unavailable, "the keyring is locked");
        }
        return inner_->GetAsync(std::move(key));
    }
    Runtime::Task<> SetAsync(std::string key, std::string value) override {
        if (RefuseStores) throw std::runtime_error("store refused");
        return inner_->SetAsync(std::move(key), std::move(value));
    }
    // Neither flag touches removal, so TearDown can delete the key even after a test that refused
    // stores.
    Runtime::Task<> RemoveAsync(std::string key) override { return inner_->RemoveAsync(key); }

    std::atomic<int> Reads{0};
    bool RefuseStores = false;
    bool FailReads = false;

private:
    std::shared_ptr<IKeychain> inner_;
};

// Gives each test its own folder and its own keyring service name, both with a fresh Guid, so
// tests share neither files nor keys. cache_ plays the first run of the application; a second
// service from NewService plays a restart.
class PdfCacheServiceTest : public testing::Test {
protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() / ("velmora-cache-" + Runtime::Guid::NewGuid().ToString());
        keychain_ = std::make_shared<ObservedKeychain>(std::make_shared<LibsecretKeychain>(
            "velmora-cache-test-" + Runtime::Guid::NewGuid().ToString()));
        cache_ = NewService();
    }
    void TearDown() override {
        // Keyring entries outlive the test process, so the key has to be removed explicitly.
        Run(keychain_->RemoveAsync(PdfCacheService::ContentKeyEntry));
        fs::remove_all(root_);
    }

    std::shared_ptr<PdfCacheService> NewService() {
        // Same keychain and folder as cache_, but nothing held in memory is carried over, so the
        // new instance has to find its key and rows again.
        return std::make_shared<PdfCacheService>(keychain_, root_);
    }

    template <class T>
    T Run(const Runtime::Task<T>& task) {
        return dispatcher_.RunUntilComplete(task, std::chrono::seconds(30));
    }

    void Store(int versionId, const Bytes& document, int resourceId = 7, int number = 1) {
        Run(cache_->CachePdfAsync(versionId, resourceId, number,
                                  std::make_shared<const Bytes>(document), "Title"));
    }

    std::vector<int> CachedVersions() {
        std::vector<int> ids;
        for (const auto& entry : Run(cache_->GetAllCachedPdfsAsync())) {
            ids.push_back(entry.ResourceVersionId);
        }
        // Sorted, so that tests compare which versions remain, not the order in which the cache
        // lists them.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Runtime::RunLoopDispatcher dispatcher_;
    fs::path root_;
    std::shared_ptr<ObservedKeychain> keychain_;
    std::shared_ptr<PdfCacheService> cache_;
};

TEST_F(PdfCacheServiceTest, StoresEncryptedAndReadsBack) {
    const Bytes document = Document(1000);
    Store(11, document, 7, 3);

    const fs::path file = cache_->DocumentPath(11, 7, 3);
    // 1,000 bytes are padded to 1,008, and 16 more in front make 1,024.
    EXPECT_EQ(fs::file_size(file), 1024u);
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(root_), 0700u);
    EXPECT_EQ(Mode(cache_->DocumentsFolder()), 0700u);
    std::ifstream in(file, std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(stored.find("%PDF-"), std::string::npos);

    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(11)), document);
    EXPECT_TRUE(Run(cache_->IsCachedAsync(11)));
    EXPECT_EQ(Run(cache_->GetCacheSizeAsync()), 1024);
    const auto entries = Run(cache_->GetAllCachedPdfsAsync());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FilePath, file.string());
    EXPECT_EQ(entries[0].FileSize, 1024);
    EXPECT_TRUE(entries[0].IsEncrypted);
    EXPECT_EQ(entries[0].Title, "Title");
}

TEST_F(PdfCacheServiceTest, VersionNeverCachedIsAMissAndRemovingItDoesNothing) {
    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(5)), std::nullopt);
    EXPECT_FALSE(Run(cache_->IsCachedAsync(5)));
    Run(cache_->RemoveCachedPdfAsync(5));
    EXPECT_TRUE(Run(cache_->GetAllCachedPdfsAsync()).empty());
    EXPECT_EQ(Run(cache_->GetCacheSizeAsync()), 0);
}

TEST_F(PdfCacheServiceTest, StoringAgainReplacesTheRowAndMovesTheFileWhenItsNameChanges) {
    Store(20, Document(100), 7, 1);
    const auto first = Run(cache_->GetAllCachedPdfsAsync()).at(0);
    Store(20, Document(200), 7, 1);
    const auto second = Run(cache_->GetAllCachedPdfsAsync()).at(0);
    // Storing a known version refreshes its date as well as its size: 200 bytes pad to 208, plus
    // 16 gives 224.
    EXPECT_GT(second.DateCached, first.DateCached);
    EXPECT_EQ(second.FileSize, 224);
    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(20)), Document(200));

    // The file name depends on resource and version number, so the old file has to be removed;
    // otherwise it would stay behind with no row naming it.
    Store(20, Document(300), 8, 2);
    EXPECT_FALSE(fs::exists(cache_->DocumentPath(20, 7, 1)));
    EXPECT_TRUE(fs::exists(cache_->DocumentPath(20, 8, 2)));
    const auto entries = Run(cache_->GetAllCachedPdfsAsync());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ResourceId, 8);
    EXPECT_EQ(entries[0].VersionNumber, 2);
}

TEST_F(PdfCacheServiceTest, FileDeletedFromOutsideIsAMissThatDropsTheRow) {
    Store(30, Document(1000));
    fs::remove(cache_->DocumentPath(30, 7, 1));
    // IsCachedAsync notices the missing file but leaves the row, as the size on the next line
    // shows. The read after it is what drops the row.
    EXPECT_FALSE(Run(cache_->IsCachedAsync(30)));
    EXPECT_EQ(Run(cache_->GetCacheSizeAsync()), 1024);  // recorded sizes, not measured ones
    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(30)), std::nullopt);
    EXPECT_TRUE(CachedVersions().empty());
}

TEST_F(PdfCacheServiceTest, SetUpRemovesFilesNoRowNamesAndKeepsTheIndexedOnes) {
    Store(50, Document(1000));
    const fs::path kept = cache_->DocumentPath(50, 7, 1);
    // What a store cut off leaves: its temporary file, or a whole file without its row.
    const fs::path leftovers[] = {kept.string() + ".Ab12Cd", cache_->DocumentPath(51, 7, 1)};
    for (const auto& leftover : leftovers) std::ofstream(leftover) << "%PDF-half";

    // The sweep is part of a service's set-up. cache_ was set up by the store above, before the
    // leftovers were written, so a new instance is needed to trigger it.
    const auto restarted = NewService();
    EXPECT_EQ(Run(restarted->GetCachedPdfAsync(50)), Document(1000));
    for (const auto& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(PdfCacheServiceTest, EvictsLeastRecentlyReadOnlyWhileAboveTheLimit) {
    const std::int64_t half = 512 * 1024;  // two such files make exactly 1 MiB
    Store(1, Document(PlainSizeFor(half)));
    Store(2, Document(PlainSizeFor(half)));
    // The limit is in MiB: 1 means 1,048,576 bytes, exactly the two files of 524,288.
    Run(cache_->EvictOldEntriesAsync(1));
    EXPECT_EQ(CachedVersions(), (std::vector<int>{1, 2})) << "a total equal to the limit stays";

    // Without this read, version 1 would be the least recent, as it was stored first.
    ASSERT_TRUE(Run(cache_->GetCachedPdfAsync(1)));  // 1 is now read more recently than 2
    // An empty document still takes a 32-byte file, which lifts the total to 1,048,608. Dropping
    // version 2 brings it to 524,320, below the limit, so eviction stops there.
    Store(3, Document(PlainSizeFor(32)));
    Run(cache_->EvictOldEntriesAsync(1));
    EXPECT_EQ(CachedVersions(), (std::vector<int>{1, 3})) << "one byte over: the least recent goes";
    EXPECT_FALSE(fs::exists(cache_->DocumentPath(2, 7, 1)));

    Run(cache_->EvictOldEntriesAsync(0));
    EXPECT_TRUE(CachedVersions().empty());
    EXPECT_TRUE(fs::is_empty(cache_->DocumentsFolder()));
}

TEST_F(PdfCacheServiceTest, KeyKeptInTheKeyringServesANewInstanceAndItsLossMakesAMiss) {
    Store(40, Document(500));
    EXPECT_EQ(Run(NewService()->GetCachedPdfAsync(40)), Document(500));

    Run(keychain_->RemoveAsync(PdfCacheService::ContentKeyEntry));
    auto restarted = NewService();
    // The old file cannot be decrypted any more, so the read is a miss and the file goes. The next
    // store works again, with a new key.
    EXPECT_EQ(Run(restarted->GetCachedPdfAsync(40)), std::nullopt);
    EXPECT_FALSE(Run(restarted->IsCachedAsync(40)));
    EXPECT_FALSE(fs::exists(cache_->DocumentPath(40, 7, 1)));

    Run(restarted->CachePdfAsync(40, 7, 1, std::make_shared<const Bytes>(Document(600)), "Title"));
    EXPECT_EQ(Run(restarted->GetCachedPdfAsync(40)), Document(600));
}

TEST_F(PdfCacheServiceTest, RefusedKeyServesThisRunOnly) {
    // Set before the first use of the cache, which is when the key would be saved.
    keychain_->RefuseStores = true;
    Store(50, Document(100));
    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(50)), Document(100));
    EXPECT_EQ(Run(keychain_->GetAsync(PdfCacheService::ContentKeyEntry)), std::nullopt);
    // The key lived only in cache_, so another instance cannot read the file and reports a miss.
    EXPECT_EQ(Run(NewService()->GetCachedPdfAsync(50)), std::nullopt);
}

// A keychain that cannot be read for now (locked, no service) turns the cache off for the run:
// documents open without it, and nothing is stored, replaced or deleted, so the next run that
// reads the key finds the cache as it was.
TEST_F(PdfCacheServiceTest, AnUnreadableKeyTurnsTheCacheOffForTheRunAndKeepsItsFiles) {
    Store(60, Document(300));
    const auto file = cache_->DocumentPath(60, 7, 1);

    keychain_->FailReads = true;
    auto locked = NewService();
    EXPECT_EQ(Run(locked->GetCachedPdfAsync(60)), std::nullopt);
    EXPECT_FALSE(Run(locked->IsCachedAsync(60)));
    // Store, remove and clear must all return without an error and without doing their work; the
    // two file checks below would show it if one of them did.
    Run(locked->CachePdfAsync(61, 7, 2, std::make_shared<const Bytes>(Document(200)), "New"));
    Run(locked->RemoveCachedPdfAsync(60));
    Run(locked->ClearCacheAsync());
    EXPECT_TRUE(Run(locked->GetAllCachedPdfsAsync()).empty());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(cache_->DocumentPath(61, 7, 2)));

    keychain_->FailReads = false;
    auto later = NewService();
    EXPECT_EQ(Run(later->GetCachedPdfAsync(60)), Document(300));
    EXPECT_FALSE(Run(later->IsCachedAsync(61)));
}

TEST_F(PdfCacheServiceTest, ConcurrentFirstUseInitialisesOnce) {
    std::vector<Runtime::Task<bool>> checks;
    for (int i = 0; i < 4; ++i) checks.push_back(cache_->IsCachedAsync(i));
    EXPECT_EQ(Run(Runtime::WhenAll(std::move(checks))), std::vector<bool>(4, false));
    // One keyring read for four overlapping calls means that they shared a single set-up.
    EXPECT_EQ(keychain_->Reads.load(), 1);
}

TEST_F(PdfCacheServiceTest, TamperedOrForeignFileIsAMissAndIsRemoved) {
    Store(60, Document(1000));
    const fs::path file = cache_->DocumentPath(60, 7, 1);
    {
        // Opening for both reading and writing keeps the contents, where writing alone would
        // truncate the file. The block closes the stream, so the changed byte is in the file
        // before the cache reads it.
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(20);  // inside the first ciphertext block
        out.put('\x5a');
    }
    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(60)), std::nullopt);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(CachedVersions().empty());

    // The store takes these bytes without complaint; the PDF check comes with the read.
    Store(61, Bytes(1000, 'x'));  // decrypts cleanly but is no PDF
    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(61)), std::nullopt);
    EXPECT_TRUE(CachedVersions().empty());
}

// PDF readers take a document whose header comes after some leading bytes, within the first
// 1,024; the cache reads such a document back as well.
TEST_F(PdfCacheServiceTest, HeaderWithinTheFirstKilobyteIsAPdf) {
    const std::string_view header = "%PDF-1.4\n";
    struct Case {
        std::size_t HeaderAt;
        bool IsPdf;
    };
    // The header is 9 bytes long. At 1,015 it ends with byte 1,023, still inside; at 1,020 only
    // %PDF fits and the dash falls outside.
    const Case cases[] = {{0, true}, {3, true}, {1024 - header.size(), true}, {1020, false}};
    int version = 70;
    for (const auto& c : cases) {
        Bytes document(2000, ' ');
        std::copy(header.begin(), header.end(), document.begin() + static_cast<long>(c.HeaderAt));
        Store(++version, document);
        EXPECT_EQ(Run(cache_->GetCachedPdfAsync(version)).has_value(), c.IsPdf) << c.HeaderAt;
    }
}

TEST_F(PdfCacheServiceTest, ClearingRemovesOrphansAndCrashLeftoversButKeepsTheDatabase) {
    Store(70, Document(100));
    // A store that ended between its temporary write and the rename, and one before its row.
    const fs::path leftover = cache_->DocumentPath(71, 7, 1).string() + ".a1B2c3";
    std::ofstream(leftover) << "partial";
    std::ofstream(cache_->DocumentPath(72, 7, 1)) << "orphan";
    // cache_ was set up by the first store, so its sweep is already over and the leftovers stay
    // until ClearCacheAsync removes them.
    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(70)), Document(100));
    EXPECT_EQ(Run(cache_->GetCachedPdfAsync(71)), std::nullopt);

    Run(cache_->ClearCacheAsync());
    EXPECT_TRUE(fs::is_empty(cache_->DocumentsFolder()));
    EXPECT_TRUE(CachedVersions().empty());
    EXPECT_TRUE(fs::exists(cache_->DatabasePath()));
}

TEST_F(PdfCacheServiceTest, UnopenableDatabaseFailsEveryCallAndIsRetriedLater) {
    // SQLite cannot open a folder as a database file, so set-up fails.
    fs::create_directories(cache_->DatabasePath());  // a folder where the database belongs
    EXPECT_ANY_THROW(Run(cache_->GetCacheSizeAsync()));
    EXPECT_ANY_THROW(Run(cache_->IsCachedAsync(1)));
    fs::remove(cache_->DatabasePath());
    // The same instance succeeds once the folder is gone, so a failed set-up is not remembered.
    EXPECT_EQ(Run(cache_->GetCacheSizeAsync()), 0);
}

}  // namespace
}  // namespace Velmora::Desktop::Services
