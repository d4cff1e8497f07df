// The offline cache's read side outside SQL: the content key as the keychain holds it and the
// cached file as it lies on disk. Input: the keychain's key text, a NUL byte, the file's bytes
// (no NUL: the whole input is the file and the key stays the one it was written with). A read
// gives nothing or a document that starts like a PDF; nothing it gives up on stays cached.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/tasks/RunLoopDispatcher.h"
#include "shared/services/IKeychain.h"
#include "ui/library/cache/PdfCacheService.h"

namespace {

namespace fs = std::filesystem;
using Velmora::Desktop::Services::PdfCacheService;

// The key every document is written with: base64 of 32 bytes 0..31.
constexpr std::string_view kWritingKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
constexpr int kVersion = 1;

class MemoryKeychain : public Velmora::Shared::Services::IKeychain {
public:
    Velmora::Runtime::Task<std::optional<std::string>> GetAsync(std::string key) override {
        const auto found = entries_.find(key);
        co_return found == entries_.end() ? std::nullopt : std::optional(found->second);
    }
    Velmora::Runtime::Task<> SetAsync(std::string key, std::string value) override {
        entries_[key] = std::move(value);
        co_return;
    }
    Velmora::Runtime::Task<> RemoveAsync(std::string key) override {
        entries_.erase(key);
        co_return;
    }

private:
    std::map<std::string, std::string> entries_;
};

// Made before the first task: continuations come back to the dispatcher current where they
// were awaited.
Velmora::Runtime::RunLoopDispatcher& Dispatcher() {
    static Velmora::Runtime::RunLoopDispatcher dispatcher;
    return dispatcher;
}

template <class T>
T Run(const Velmora::Runtime::Task<T>& task) {
    return Dispatcher().RunUntilComplete(task, std::chrono::seconds(30));
}

const fs::path& CacheRoot() {
    static const fs::path root = [] {
        const fs::path path =
            fs::temp_directory_path() / ("velmora-fuzz-cache-" + std::to_string(::getpid()));
        fs::remove_all(path);
        std::atexit([] { fs::remove_all(CacheRoot()); });
        return path;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Dispatcher();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto separator = input.find('\0');
    const std::string_view file =
        separator == std::string_view::npos ? input : input.substr(separator + 1);

    auto keychain = std::make_shared<MemoryKeychain>();
    Run(keychain->SetAsync(PdfCacheService::ContentKeyEntry, std::string(kWritingKey)));
    const auto writer = std::make_shared<PdfCacheService>(keychain, CacheRoot());
    const std::string_view document = "%PDF-1.7\nfuzz";
    Run(writer->CachePdfAsync(
        kVersion, 2, 3,
        std::make_shared<const PdfCacheService::Bytes>(document.begin(), document.end()), "Title"));
    const fs::path path = writer->DocumentPath(kVersion, 2, 3);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(file.data(), file.size());
    if (separator != std::string_view::npos) {
        Run(keychain->SetAsync(PdfCacheService::ContentKeyEntry,
                               std::string(input.substr(0, separator))));
    }

    const auto reader = std::make_shared<PdfCacheService>(keychain, CacheRoot());
    const auto read = Run(reader->GetCachedPdfAsync(kVersion));
    if (read && (read->size() < 5 ||
                 std::string_view(reinterpret_cast<const char*>(read->data()), 5) != "%PDF-")) {
        std::abort();
    }
    if (!read && (Run(reader->IsCachedAsync(kVersion)) || fs::exists(path))) std::abort();
    Run(reader->ClearCacheAsync());
    return 0;
}
