// EncryptionHelper throughput on a 50 MB document, as a ratio to `openssl speed` run in the same
// process start (the machine is shared, so only ratios measured together mean anything).
//
//   shared_encryption_bench [--benchmark_repetitions=N]
//
// The counter vs_openssl is this helper's bytes per second divided by those of
// `openssl speed [-decrypt] -evp aes-256-cbc -seconds 1 -bytes 16384` (one hot buffer that stays
// in the core's cache); vs_openssl_50MB divides by the same command with `-bytes 50000000`, the
// document's size (one buffer transformed in place, so openssl also streams through memory).

#include <benchmark/benchmark.h>

#include <iostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "OpenSslSpeed.h"
#include "shared/utilities/EncryptionHelper.h"

namespace {

using Velmora::Shared::Utilities::EncryptionHelper;

constexpr std::size_t DocumentSize = 50 * 1000 * 1000;

constexpr std::size_t SmallBlockSize = 16384;

struct OpenSslRates {
    double encrypt = 0;  // bytes per second
    double decrypt = 0;
};
OpenSslRates SmallBlockRates;
OpenSslRates DocumentSizeRates;

const std::vector<std::uint8_t>& Document() {
    static const std::vector<std::uint8_t> document = [] {
        std::vector<std::uint8_t> bytes(DocumentSize);
        std::mt19937_64 generator(42);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
        return bytes;
    }();
    return document;
}

const std::string& Key() {
    static const std::string key = EncryptionHelper::GenerateKey();
    return key;
}

void ReportRatio(benchmark::State& state, const char* name, double opensslBytesPerSecond) {
    const double bytes = static_cast<double>(state.iterations()) * DocumentSize;
    if (opensslBytesPerSecond > 0) {
        state.counters[name] =
            benchmark::Counter(bytes / opensslBytesPerSecond, benchmark::Counter::kIsRate);
    }
}

void ReportRatios(benchmark::State& state, bool decrypt) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * DocumentSize));
    const auto rate = [decrypt](const OpenSslRates& rates) {
        return decrypt ? rates.decrypt : rates.encrypt;
    };
    ReportRatio(state, "vs_openssl", rate(SmallBlockRates));
    ReportRatio(state, "vs_openssl_50MB", rate(DocumentSizeRates));
}

OpenSslRates MeasureOpenSslRates(std::size_t blockSize) {
    return {MeasureOpenSsl(false, blockSize), MeasureOpenSsl(true, blockSize)};
}

void PrintRates(const char* label, const OpenSslRates& rates) {
    std::cerr << "openssl speed aes-256-cbc (" << label << "): encrypt " << rates.encrypt / 1e6
              << " MB/s, decrypt " << rates.decrypt / 1e6 << " MB/s\n";
}

void BM_Encrypt50MB(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncryptionHelper::Encrypt(Document(), Key()));
    }
    ReportRatios(state, false);
}
BENCHMARK(BM_Encrypt50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cache's write path: the blob handed on piece by piece as the cipher makes it (the cache
// writes each piece to its file), with no buffer as large as the document.
void BM_EncryptForCache50MB(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t written = 0;
        EncryptionHelper::EncryptTo(Document(), Key(), [&](std::span<const std::uint8_t> piece) {
            benchmark::DoNotOptimize(piece.data());
            written += piece.size();
        });
        benchmark::DoNotOptimize(written);
    }
    ReportRatios(state, false);
}
BENCHMARK(BM_EncryptForCache50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decrypt50MB(benchmark::State& state) {
    const std::vector<std::uint8_t> blob = EncryptionHelper::Encrypt(Document(), Key());
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncryptionHelper::Decrypt(blob, Key()));
    }
    ReportRatios(state, true);
}
BENCHMARK(BM_Decrypt50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cache's read path: the file's ciphertext decrypted in the buffer it was read into. As
// openssl speed does, one buffer is allocated once and transformed again and again; restoring
// the ciphertext between rounds is not timed.
void BM_DecryptInPlace50MB(benchmark::State& state) {
    const std::vector<std::uint8_t> blob = EncryptionHelper::Encrypt(Document(), Key());
    const std::span<const std::uint8_t> iv(blob.data(), EncryptionHelper::BlockSizeBytes);
    const std::span<const std::uint8_t> cipherText =
        std::span<const std::uint8_t>(blob).subspan(EncryptionHelper::BlockSizeBytes);
    std::vector<std::uint8_t> buffer(cipherText.begin(), cipherText.end());
    for (auto _ : state) {
        buffer = EncryptionHelper::DecryptInPlace(iv, std::move(buffer), Key());
        benchmark::DoNotOptimize(buffer.data());
        state.PauseTiming();
        buffer.assign(cipherText.begin(), cipherText.end());
        state.ResumeTiming();
    }
    ReportRatios(state, true);
}
BENCHMARK(BM_DecryptInPlace50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SmallBlockRates = MeasureOpenSslRates(SmallBlockSize);
    DocumentSizeRates = MeasureOpenSslRates(DocumentSize);
    PrintRates("16 KiB blocks", SmallBlockRates);
    PrintRates("50 MB blocks", DocumentSizeRates);
    if (SmallBlockRates.decrypt <= 0 || DocumentSizeRates.decrypt <= 0) {
        std::cerr << "openssl speed gave no figure; a vs_openssl counter is missing\n";
    }
    Document();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
