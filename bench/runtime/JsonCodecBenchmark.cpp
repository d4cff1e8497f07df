// JSON codec cost against raw Boost.JSON on the same document: decoding a large list of described
// structs against a plain parse into a value tree, encoding it against serializing that tree.
// Both sides run interleaved in every iteration and the ratio is reported as a counter, so
// machine noise affects both alike.
#include <benchmark/benchmark.h>

#include <boost/describe/class.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "runtime/json/JsonSerializer.h"

namespace {

using namespace Velmora::Runtime;

enum class ResourceKind { Document = 0, Link = 1, Video = 2 };

struct ResourceItem {
    int ResourceId = 0;
    std::string Title;
    std::string Description;
    ResourceKind Kind = ResourceKind::Document;
    std::optional<DateTime> VersionDate;
    double Rating = 0;
    bool IsFeatured = false;
    std::vector<std::string> Tags;
    std::optional<std::string> ExternalUrl;
};
// Lists the members for Boost.Describe's compile-time reflection; a field added to the struct but
// not here stays invisible to code that relies on it.
BOOST_DESCRIBE_STRUCT(ResourceItem, (),
                      (ResourceId, Title, Description, Kind, VersionDate, Rating, IsFeatured, Tags,
                       ExternalUrl))

std::vector<ResourceItem> MakeItems(int count) {
    // Every value derives from the index alone, so a given count yields the same items in each
    // run.
    std::vector<ResourceItem> items;
    for (int i = 0; i < count; ++i) {
        ResourceItem item;
        item.ResourceId = i;
        item.Title = "Clinical guideline " + std::to_string(i);
        item.Description = "Recommendations for the management of condition " + std::to_string(i) +
                           " in adults, with dosing tables and follow-up intervals.";
        item.Kind = static_cast<ResourceKind>(i % 3);
        // Half of the items leave the date empty, so both states of the optional occur. Days stop
        // at 28 to be valid in every month: item 58 gets month 11 and day 3.
        if (i % 2 == 0)
            item.VersionDate =
                DateTime(2024, 1 + i % 12, 1 + i % 28, 0, 0, 0, 0, DateTimeKind::Utc);
        item.Rating = i * 0.25;
        item.IsFeatured = i % 7 == 0;
        item.Tags = {"cardiology", "guideline", "tag" + std::to_string(i % 50)};
        // A remainder of 1 is also the Link kind, so exactly the link items carry a URL.
        if (i % 3 == 1) item.ExternalUrl = "https://example.org/resources/" + std::to_string(i);
        items.push_back(std::move(item));
    }
    return items;
}

// Runs the work once and returns the elapsed wall time. Temporaries made inside the callable are
// destroyed before the clock is read again, so freeing a parsed tree or decoded list counts
// towards its side.
template <class Work>
double Seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes both times as totals in seconds over all iterations. The averaged counters divide by the
// iteration count, but the ratio needs no division as both totals cover the same iterations: 0.5 s
// against 0.25 s over 10 iterations gives 50 ms, 25 ms and a ratio of 2.
void ReportRatio(benchmark::State& state, double codec, double raw, std::size_t bytes) {
    state.counters["codec_ms"] =
        benchmark::Counter(codec * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["raw_ms"] = benchmark::Counter(raw * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = codec / raw;
    state.counters["document_kb"] = static_cast<double>(bytes) / 1024;
}

void DecodeAgainstRawParse(benchmark::State& state) {
    // Built before the loop, so making and encoding the items is in neither total; both sides then
    // read this same text.
    const std::string json =
        JsonSerializer::Serialize(MakeItems(static_cast<int>(state.range(0))), JsonOptions::Web());
    double codec = 0;
    double raw = 0;
    for (auto _ : state) {
        raw += Seconds([&] { benchmark::DoNotOptimize(boost::json::parse(json)); });
        codec += Seconds([&] {
            benchmark::DoNotOptimize(
                JsonSerializer::Deserialize<std::vector<ResourceItem>>(json, JsonOptions::Web()));
        });
    }
    ReportRatio(state, codec, raw, json.size());
}

void EncodeAgainstRawSerialize(benchmark::State& state) {
    const std::vector<ResourceItem> items = MakeItems(static_cast<int>(state.range(0)));
    // The tree is parsed from the codec's own output, so both sides write out the same content.
    const boost::json::value tree =
        boost::json::parse(JsonSerializer::Serialize(items, JsonOptions::Web()));
    std::size_t bytes = 0;
    double codec = 0;
    double raw = 0;
    for (auto _ : state) {
        raw += Seconds([&] { benchmark::DoNotOptimize(boost::json::serialize(tree)); });
        codec += Seconds([&] {
            const std::string text = JsonSerializer::Serialize(items, JsonOptions::Web());
            // Kept for the document_kb counter; the items never change, so the last iteration's
            // size stands for all.
            bytes = text.size();
            benchmark::DoNotOptimize(text);
        });
    }
    ReportRatio(state, codec, raw, bytes);
}

}  // namespace

// The argument is the number of items, read through state.range(0). The time the library itself
// prints covers both sides of an iteration together, so compare the counters instead.
BENCHMARK(DecodeAgainstRawParse)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeAgainstRawSerialize)->Arg(10'000)->Unit(benchmark::kMillisecond);
