// EncryptionHelper throughput on a 50 MB document, as a ratio to `openssl speed` run in the same
// process start (the machine is shared, so only ratios measured together mean anything).
//
//   shared_encryption_bench [--benchmark_repetitions=N]
//
// The counter vs_openssl is this helper's bytes per second divided by those of
// `openssl speed [-decrypt] -evp aes-256-cbc -seconds 1 -bytes 16384`.

#include <benchmark/benchmark.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "OpenSslSpeed.h"
#include "shared/utilities/EncryptionHelper.h"

namespace {

using Velmora::Shared::Utilities::EncryptionHelper;

constexpr std::size_t DocumentSize = 50 * 1000 * 1000;

double OpenSslEncryptBytesPerSecond = 0;
double OpenSslDecryptBytesPerSecond = 0;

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

void ReportRatio(benchmark::State& state, double opensslBytesPerSecond) {
    const double bytes = static_cast<double>(state.iterations()) * DocumentSize;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    if (opensslBytesPerSecond > 0) {
        state.counters["vs_openssl"] =
            benchmark::Counter(bytes / opensslBytesPerSecond, benchmark::Counter::kIsRate);
    }
}

void BM_Encrypt50MB(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncryptionHelper::Encrypt(Document(), Key()));
    }
    ReportRatio(state, OpenSslEncryptBytesPerSecond);
}
BENCHMARK(BM_Encrypt50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decrypt50MB(benchmark::State& state) {
    const std::vector<std::uint8_t> blob = EncryptionHelper::Encrypt(Document(), Key());
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncryptionHelper::Decrypt(blob, Key()));
    }
    ReportRatio(state, OpenSslDecryptBytesPerSecond);
}
BENCHMARK(BM_Decrypt50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    OpenSslEncryptBytesPerSecond = MeasureOpenSsl(false);
    OpenSslDecryptBytesPerSecond = MeasureOpenSsl(true);
    std::cerr << "openssl speed aes-256-cbc (16 KiB blocks): encrypt "
              << OpenSslEncryptBytesPerSecond / 1e6 << " MB/s, decrypt "
              << OpenSslDecryptBytesPerSecond / 1e6 << " MB/s\n";
    if (OpenSslEncryptBytesPerSecond <= 0 || OpenSslDecryptBytesPerSecond <= 0) {
        std::cerr << "openssl speed gave no figure; vs_openssl is not reported\n";
    }
    Document();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
