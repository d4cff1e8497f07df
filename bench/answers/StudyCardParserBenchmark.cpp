// Parsing study cards: a real-shaped answer of 100 cards (about 200 KB of Markdown with lists,
// emphasis and mixed scripts) and adversarial texts of 200 KB that the marker search must get
// through quickly.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/answers/StudyCardParser.h"

namespace {

using Velmora::UI::Shared::Helpers::StudyCardParser;

// Appends whole pieces, so the result can pass totalBytes by less than one piece: 13-byte pieces
// for 204,800 bytes give 15,754 pieces and 204,802 bytes. An empty piece would never end the loop.
std::string Repeat(const std::string& piece, std::size_t totalBytes) {
    std::string text;
    while (text.size() < totalBytes) text += piece;
    return text;
}

std::string HundredCards() {
    const std::string paragraph =
        "The **mechanism** relies on *competitive* inhibition of the enzyme, which lowers the "
        "rate of synthesis (see the table). 治疗 — العلاج — 😀 stays in the text.\n\n";
    std::string text = "Here are your study cards.\n\n";
    for (int card = 1; card <= 100; ++card) {
        const std::string number = std::to_string(card);
        text += "**Q" + number + ":** Which pathway does drug " + number + " act on, and why?\n\n";
        // Each answer has at least 1,800 bytes of paragraphs before its list, so the 100 cards
        // come to roughly 200 KB.
        text += "**A" + number + ":** " + Repeat(paragraph, 1800) + "- first point\n- second\n\n";
        text += "---\n\n";
    }
    return text;
}

void Parse(benchmark::State& state, const std::string& text) {
    // Declared outside the loop and reported afterwards, so the parse result is used and a changed
    // card count shows up beside the time.
    std::size_t cards = 0;
    for (auto _ : state) cards = StudyCardParser::Parse(text).size();
    state.counters["cards"] = static_cast<double>(cards);
    state.counters["KB"] = static_cast<double>(text.size()) / 1024;
}

constexpr std::size_t Size = 200 * 1024;

// The text is built as an argument, before Parse enters its loop, so building it is not timed.
BENCHMARK_CAPTURE(Parse, hundred_cards, HundredCards())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, label_words, Repeat("Question Answer Respuesta ", Size))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, unclosed_bold_markers, Repeat("**Question 1 ", Size))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, deep_emphasis, Repeat("**", Size))->Unit(benchmark::kMillisecond);
// Every line opens question 1 again and no answer follows, 20,480 times at ten bytes a line.
BENCHMARK_CAPTURE(Parse, questions_without_answers, Repeat("**Q1:** x\n", Size))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, blank_lines, Repeat("\n \n", Size))->Unit(benchmark::kMillisecond);

}  // namespace
