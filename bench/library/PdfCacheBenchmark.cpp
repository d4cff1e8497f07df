// The offline cache's read path on a 50 MB document: GetCachedPdfAsync (index lookup and update,
// file read, decryption, the PDF check) as bytes per second and as a ratio to
// `openssl speed -decrypt` run in the same process start.
//
//   library_cache_bench [--benchmark_repetitions=N]
//
// The keychain is an in-memory stand-in: the key is read once, at the first operation.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <random>

#include "OpenSslSpeed.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "shared/services/IKeychain.h"
#include "ui/library/cache/PdfCacheService.h"

namespace {

using Velmora::Desktop::Services::PdfCacheService;
namespace Runtime = Velmora::Runtime;

constexpr std::size_t DocumentSize = 50 * 1000 * 1000;
constexpr int VersionId = 1;
double OpenSslDecryptBytesPerSecond = 0;

class MemoryKeychain : public Velmora::Shared::Services::IKeychain {
public:
    Runtime::Task<std::optional<std::string>> GetAsync(std::string key) override {
        auto it = values_.find(key);
        return Runtime::Task<std::optional<std::string>>::FromResult(
            it == values_.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    Runtime::Task<> SetAsync(std::string key, std::string value) override {
        values_[key] = value;
        return Runtime::CompletedTask();
    }
    Runtime::Task<> RemoveAsync(std::string key) override {
        values_.erase(key);
        return Runtime::CompletedTask();
    }

private:
    std::map<std::string, std::string> values_;
};

std::vector<std::uint8_t> Document() {
    std::vector<std::uint8_t> bytes(DocumentSize);
    std::mt19937_64 generator(42);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    const std::string_view header = "%PDF-1.7\n";
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

// Awaits the read on the run loop as the viewer does (giving the task up, so the document is
// moved to it), so that its completion wakes the loop; hands back the document's size only.
Runtime::Task<std::size_t> ReadOnTheLoop(PdfCacheService& cache) {
    auto read = cache.GetCachedPdfAsync(VersionId);
    const std::optional<std::vector<std::uint8_t>> document = co_await std::move(read);
    co_return document ? document->size() : 0;
}

void BM_GetCachedPdf50MB(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "velmora-cache-bench";
    std::filesystem::remove_all(root);
    Runtime::RunLoopDispatcher dispatcher;
    auto cache = std::make_shared<PdfCacheService>(std::make_shared<MemoryKeychain>(), root);
    dispatcher.RunUntilComplete(
        cache->CachePdfAsync(VersionId, 1, 1,
                             std::make_shared<const std::vector<std::uint8_t>>(Document()),
                             "Bench"),
        std::chrono::minutes(2));
    for (auto _ : state) {
        auto read = ReadOnTheLoop(*cache);
        const auto size = dispatcher.RunUntilComplete(read, std::chrono::minutes(2));
        if (size != DocumentSize) state.SkipWithError("cache miss");
    }
    const double bytes = static_cast<double>(state.iterations()) * DocumentSize;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    if (OpenSslDecryptBytesPerSecond > 0) {
        state.counters["vs_openssl"] =
            benchmark::Counter(bytes / OpenSslDecryptBytesPerSecond, benchmark::Counter::kIsRate);
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_GetCachedPdf50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    OpenSslDecryptBytesPerSecond = MeasureOpenSsl(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
