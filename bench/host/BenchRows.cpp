/*
 * Turns a row count into labelled rows by drawing an adjective, a colour and a noun for each from
 * fixed word lists. The random engine and the id counter live in the object and carry on between
 * calls, so two calls for 1,000 rows on a new object give ids 1 to 1000, then 1001 to 2000.
 */
#include "host/BenchRows.h"

#include <array>

namespace Velmora::Bench {

namespace {

constexpr std::array<const char*, 25> kAdjectives = {
    "pretty",      "large",   "big",       "small", "tall",      "short",    "long",
    "handsome",    "plain",   "quaint",    "clean", "elegant",   "easy",     "angry",
    "crazy",       "helpful", "mushy",     "odd",   "unsightly", "adorable", "important",
    "inexpensive", "cheap",   "expensive", "fancy"};
constexpr std::array<const char*, 11> kColours = {"red",   "yellow", "blue",   "green",
                                                  "pink",  "brown",  "purple", "brown",
                                                  "white", "black",  "orange"};
constexpr std::array<const char*, 13> kNouns = {"table", "chair", "house",   "bbq",      "desk",
                                                "car",   "pony",  "cookie",  "sandwich", "burger",
                                                "pizza", "mouse", "keyboard"};

}  // namespace

std::vector<BenchRow> BenchRows::Build(int count) {
    std::vector<BenchRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The three draws are separate statements, so their order is fixed; with the constant
        // seed, reordering them or resizing a word list changes the labels.
        std::string label = kAdjectives[random_() % kAdjectives.size()];
        label += ' ';
        label += kColours[random_() % kColours.size()];
        label += ' ';
        label += kNouns[random_() % kNouns.size()];
        rows.push_back({nextId_++, std::move(label)});
    }
    return rows;
}

}  // namespace Velmora::Bench
