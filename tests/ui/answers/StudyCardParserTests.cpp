/*
 * Feeds marked-up text to the parser that turns question and answer markers into study cards, and
 * compares the cards it returns. One test combines label sets, marker styles and line ends into
 * generated texts; tables of named edge cases then pin how markers pair, which forms count as
 * markers, how segments are trimmed and that unusual bytes survive. The last test sends large
 * repetitive texts and expects the card at their end to be found. The tests share only constant
 * tables and stateless helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ui/answers/StudyCardParser.h"

namespace Velmora::UI::Shared::Helpers {
namespace {

using Card = StudyCardParser::StudyCard;
using Cards = std::vector<Card>;

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup, which does not search unnamed
// namespaces, so it has to stay between the two unnamed blocks. It makes a failed comparison show
// the text of both fields.
void PrintTo(const StudyCardParser::StudyCard& card, std::ostream* out) {
    *out << "{\"" << card.Question << "\" -> \"" << card.Answer << "\"}";
}

namespace {

// The labels of the nine cultures, as listed in docs/decisions.md.
struct Language {
    const char* culture;
    const char* questionWord;
    const char* answerWord;
    // A single letter in the Latin scripts; the Chinese, Japanese and Arabic rows repeat the word
    // here, so for them the word and letter styles differ only in decoration.
    const char* questionLetter;
    const char* answerLetter;
};

// The pt-PT row holds the pt-BR labels in the opposite case, so every style is also tried with
// upper-case words and lower-case letters.
const Language Languages[] = {
    {"en", "Question", "Answer", "Q", "A"},      {"es", "Pregunta", "Respuesta", "P", "R"},
    {"pt-BR", "Pergunta", "Resposta", "P", "R"}, {"pt-PT", "PERGUNTA", "RESPOSTA", "p", "r"},
    {"it", "Domanda", "Risposta", "D", "R"},     {"zh-CN", "问", "答", "问", "答"},
    {"zh-TW", "問", "答", "問", "答"},           {"ja", "問", "答", "問", "答"},
    {"ar", "سؤال", "جواب", "سؤال", "جواب"},
};

// Two cards written in one marker style; {q} and {a} stand for the labels, {n} for the number.
struct MarkerStyle {
    const char* name;
    const char* question;  // the marker line of a question, up to its text
    const char* answer;
    bool useWords;
    bool wordsOnly;  // a label of one character (the CJK ones) is not a marker in this style
};

// Card text is appended directly to these markers, so any space between them must be part of the
// style. The full-width colon style has none, which also covers text that touches the closing
// delimiter.
const MarkerStyle Styles[] = {
    {"bold, numbered, separator inside", "**{q} {n}:** ", "**{a} {n}:** ", true, false},
    {"bold, unnumbered, separator inside", "**{q}:** ", "**{a}:** ", true, false},
    {"bold word, separator outside", "**{q}**: ", "**{a}**: ", true, true},
    {"heading, numbered", "### {q} {n}: ", "### {a} {n}: ", true, false},
    {"heading, numbered, bold", "## **{q} {n}**: ", "## **{a} {n}**: ", true, false},
    {"letter bold, numbered", "**{q}{n}:** ", "**{a}{n}:** ", false, false},
    {"letter bold, unnumbered", "**{q}:** ", "**{a}:** ", false, false},
    {"letter in a bullet, numbered", "- {q}{n}. ", "- {a}{n}. ", false, false},
    {"letter in a bullet, bold", "- **{q}**: ", "- **{a}**: ", false, false},
    {"letter, full-width colon", "__{q}{n}：__", "__{a}{n}：__", false, false},
};

// Both label placeholders take the same label, since a style line holds just one of them.
// "**{q}{n}:** " with "Q" and 1 becomes "**Q1:** "; a style without {n} ignores the number. Each
// loop searches from the start again until nothing is found, so a label must not contain a
// placeholder or the loop would not end.
std::string Fill(std::string text, const std::string& label, int number) {
    for (std::size_t at; (at = text.find("{q}")) != std::string::npos;) text.replace(at, 3, label);
    for (std::size_t at; (at = text.find("{a}")) != std::string::npos;) text.replace(at, 3, label);
    for (std::size_t at; (at = text.find("{n}")) != std::string::npos;)
        text.replace(at, 3, std::to_string(number));
    return text;
}

// Expects text whose only line end is LF. Working byte by byte is fine for UTF-8, because no byte
// of a multi-byte character equals a line feed.
std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string result;
    for (char c : text) result += c == '\n' ? lineEnd : std::string(1, c);
    return result;
}

// Nine cultures, ten styles and three line ends make 270 parses of the same two cards.
TEST(StudyCardParserTest, ReadsEveryLanguageInEveryMarkerStyleAndLineEnd) {
    // The emphasis and the blank line inside these texts must come through unchanged. The line
    // breaks are LF here for every input, so the parser has to normalize CRLF and CR.
    const Cards expected = {{"What is *shown* here?", "The **first** answer."},
                            {"Second question?", "Line one.\n\nLine two."}};
    for (const auto& language : Languages) {
        for (const auto& style : Styles) {
            const std::string q = style.useWords ? language.questionWord : language.questionLetter;
            const std::string a = style.useWords ? language.answerWord : language.answerLetter;
            // The intro must not end up in a card. The first question is followed by a blank line
            // and the second by a single line end, so both gaps before an answer are covered.
            const std::string text = "Intro paragraph.\n\n" + Fill(style.question, q, 1) +
                                     "What is *shown* here?\n\n" + Fill(style.answer, a, 1) +
                                     "The **first** answer.\n\n" + Fill(style.question, q, 2) +
                                     "Second question?\n" + Fill(style.answer, a, 2) +
                                     "Line one.\n\nLine two.\n";
            // The size is in UTF-8 bytes: a CJK label such as 问 takes 3, while the shortest other
            // word, Domanda, takes 7. Only these labels lose their cards in a words-only style.
            const bool singleCharacter = std::string_view(language.questionWord).size() <= 3;
            const Cards wanted = style.wordsOnly && singleCharacter ? Cards() : expected;
            for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
                EXPECT_EQ(StudyCardParser::Parse(WithLineEnds(text, lineEnd)), wanted)
                    << language.culture << " / " << style.name << " / line end "
                    << (lineEnd[0] == '\n' ? "LF"
                        : lineEnd[1]       ? "CRLF"
                                           : "CR")
                    << "\n"
                    << text;
            }
        }
    }
}

// A missing value, blank text and a lone question all count as input without cards, not as errors.
TEST(StudyCardParserTest, BlankOrMarkerlessTextGivesNoCards) {
    EXPECT_TRUE(StudyCardParser::Parse(std::optional<std::string>()).empty());
    for (const char* text :
         {"", "   \n\t\r\n ", "Plain answer without markers.", "**Q1:** only a question"})
        EXPECT_TRUE(StudyCardParser::Parse(text).empty()) << text;
}

// One row of a table test. An empty expected list means the text must give no cards, and the name
// identifies the row when it fails.
struct EdgeCase {
    const char* name;
    const char* text;
    Cards expected;
};

// A card needs a question followed by an answer that fits it. Numbered questions start at 1 and
// run on without gaps, and a marker that breaks the sequence is treated as ordinary text.
TEST(StudyCardParserTest, PairsMarkersByTheirOrderAndNumbers) {
    // An answer runs up to the question of the next completed card, so refused markers in between
    // stay in it verbatim. With Q1, A1, Q2, Q3, A3 the unanswered Q2 line becomes part of the
    // first answer, yet it uses up number 2, which is why Q3 is accepted.
    const EdgeCase cases[] = {
        {"a question without an answer at the end joins the last answer",
         "**Q1:** a\n**A1:** b\n**Q2:** c",
         {{"a", "b\n**Q2:** c"}}},
        {"of two questions in a row the earlier one is dropped and still counts",
         "**Q1:** a\n**A1:** b\n**Q2:** lost\n**Q3:** c\n**A3:** d",
         {{"a", "b\n**Q2:** lost"}, {"c", "d"}}},
        {"a dropped question still counts", "**Q1:** lost\n**Q2:** a\n**A2:** b", {{"a", "b"}}},
        {"a repeated question number is plain text",
         "**Q1:** a\n**Q1:** b\n**A1:** c",
         {{"a\n**Q1:** b", "c"}}},
        {"two questions before the first card leave nothing",
         "**Q:** lost\n**Q:** a\n**A:** b",
         {{"a", "b"}}},
        {"an answer with no open question stays plain text",
         "**Q:** a\n**A:** b\n**A:** extra\n**Q:** c\n**A:** d",
         {{"a", "b\n**A:** extra"}, {"c", "d"}}},
        {"a leading answer is ignored", "**A:** stray\n**Q:** a\n**A:** b", {{"a", "b"}}},
        {"a first numbered question must be 1", "**Q3:** a\n**A3:** b", {}},
        {"numbers must run on",
         "**Q1:** a\n**A1:** b\n**Q2:** c\n**A2:** d\n**Q4:** e\n**A4:** f",
         {{"a", "b"}, {"c", "d\n**Q4:** e\n**A4:** f"}}},
        {"an unnumbered question pairs with a numbered answer",
         "**Q:** a\n**A7:** b",
         {{"a", "b"}}},
        {"question 2 does not pair with answer 3",
         "**Q1:** a\n**A1:** b\n**Q2:** c\n**A3:** d",
         {{"a", "b\n**Q2:** c\n**A3:** d"}}},
        {"an empty question gives no card and the next pair still does",
         "**Q1:**\n**A1:** b\n**Q2:** c\n**A2:** d",
         {{"c", "d"}}},
        {"an empty answer gives no card",
         "**Q1:** a\n**A1:**   \n\n**Q2:** c\n**A2:** d",
         {{"c", "d"}}},
        {"a card number beyond 32 bits is plain text",
         "**Q1:** a\n**A99999999999:** x\n**A1:** b",
         {{"a\n**A99999999999:** x", "b"}}},
        {"Arabic-Indic numbers",
         "**سؤال ١:** a\n**جواب ١:** b\n**سؤال ٢:** c\n**جواب ٢:** d",
         {{"a", "b"}, {"c", "d"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(StudyCardParser::Parse(c.text), c.expected) << c.name;
}

// Bare labels are too common in prose to count, so a marker needs bold, a heading or a list or
// quote prefix, together with a separator. A bold word may have its separator outside, but a bold
// letter may do so only after a prefix, as in the bullet style above.
TEST(StudyCardParserTest, AcceptsOnlyDecoratedMarkers) {
    // One refused marker is enough for an empty result: in the row with the long s only the answer
    // label is odd, and the valid question alone gives no card.
    const EdgeCase cases[] = {
        {"words without decoration", "Question 1: a\nAnswer 1: b", {}},
        {"letters without decoration", "Q: a\nA: b", {}},
        {"a numbered letter without a prefix", "Q1: a\nA1: b", {}},
        {"a bold letter without a separator", "**Q** a\n**A** b", {}},
        {"a bold letter with the separator outside and no prefix", "**Q**: a\n**A**: b", {}},
        {"a numbered word in a heading without a separator", "## Question 1 a\n## Answer 1 b", {}},
        {"delimiters that do not pair", "**Q1:__ a\n**A1:__ b", {}},
        {"a label inside a longer word", "**Questions:** a\n**Answers:** b", {}},
        {"a label in mid-line", "see **Q1:** a and **A1:** b", {}},
        {"a non-ASCII letter that folds to an ASCII one", "**Question:** a\n**Anſwer:** b", {}},
        {"CJK labels within longer words", "**问题1：** a\n**答案1：** b", {}},
        {"a bold word with a separator outside", "**Question**: a\n**Answer**: b", {{"a", "b"}}},
        {"a numbered word in a heading", "### Question 1 - a\n### Answer 1 - b", {{"a", "b"}}},
        {"a quoted and a numbered list prefix", "> Q1) a\n1. A1) b", {{"a", "b"}}},
        {"case does not matter", "**qUeStIoN 1:** a\n**aNsWeR 1:** b", {{"a", "b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(StudyCardParser::Parse(c.text), c.expected) << c.name;
}

// Trimming removes what the markers leave at the edges of a segment and must leave Markdown that
// belongs to the content intact.
TEST(StudyCardParserTest, CleansSegments) {
    // Delimiters are judged by whether they pair: "**start" loses its opening one, while "**a**
    // b**" keeps the first two and loses the third.
    const EdgeCase cases[] = {
        {"a segment wrapped in one emphasis pair keeps both",
         "**Q:** **bold question**\n**A:** b",
         {{"**bold question**", "b"}}},
        {"an unmatched leading delimiter goes", "**Q:** **start\n**A:** b", {{"start", "b"}}},
        {"of three delimiters only the last one goes",
         "**Q:** **a** b**\n**A:** c",
         {{"**a** b", "c"}}},
        {"a separator the marker left behind goes", "- **Q1**: : a\n- **A1**: b", {{"a", "b"}}},
        {"a rule before the next card goes",
         "**Q1:** a\n**A1:** b\n\n---\n\n**Q2:** c\n**A2:** d",
         {{"a", "b"}, {"c", "d"}}},
        {"blank line runs shrink", "**Q:** a\n**A:** one\n\n  \n\n\ntwo", {{"a", "one\n\ntwo"}}},
        {"lists and tables stay",
         "**Q:** a\n**A:**\n- x\n- y\n\n| h |\n|---|\n| v |",
         {{"a", "- x\n- y\n\n| h |\n|---|\n| v |"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(StudyCardParser::Parse(c.text), c.expected) << c.name;
}

// Such characters take four bytes in UTF-8 but two units in UTF-16, so offsets counted in the
// wrong unit would cut every later segment in the wrong place. The emoji ahead of the first marker
// would expose that.
TEST(StudyCardParserTest, KeepsCharactersBeyondTheBasicPlaneAndMalformedBytes) {
    // In the malformed row the lone lead byte \xc3 stands right before a line end. Decoding must
    // not swallow that line end, or the answer marker would no longer start a line. The space
    // after \x82 also ends the hex escape, which would otherwise take in the b.
    const EdgeCase cases[] = {
        {"emoji before and inside the cards",
         "😀😀 intro 𝔸\n**Q1:** 🧪 why?\n**A1:** 🎉 done 😀\n**Q2:** "
         "𝔸𝔹\n**A2:** "
         "答 "
         "😀",
         {{"🧪 why?", "🎉 done 😀"}, {"𝔸𝔹", "答 😀"}}},
        {"mixed scripts",
         "**问1：** 什么是 DNA?\n**答1：** A molecule — جزيء.\n**سؤال 2:** ما هذا؟\n**جواب 2:** "
         "هذا 😀",
         {{"什么是 DNA?", "A molecule — جزيء."}, {"ما هذا؟", "هذا 😀"}}},
        {"malformed UTF-8 stays as it is",
         "\xff\xfe\n**Q1:** a\xc3\n**A1:** \xe2\x82 b",
         {{"a\xc3", "\xe2\x82 b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(StudyCardParser::Parse(c.text), c.expected) << c.name;
}

// Adds whole pieces, so the result can exceed the requested size by up to one piece less a byte:
// 500 bytes of a 3-byte piece give 167 copies, or 501 bytes. The piece must not be empty, or the
// loop would not end.
std::string Repeat(const std::string& piece, std::size_t totalBytes) {
    std::string text;
    while (text.size() < totalBytes) text += piece;
    return text;
}

// The marker search has a work limit; a search that reaches it yields no cards at all. Each
// adversarial text ends in one well-formed card, so a parse that ran into the limit shows as an
// empty result instead of depending on how fast this machine is.
TEST(StudyCardParserTest, AdversarialInputStaysWithinTheWorkLimit) {
    constexpr std::size_t Size = 200 * 1024;
    // The leading line feed puts the question at the start of a line even when the input stops in
    // the middle of one. The labels carry no numbers, so the card does not depend on numbers used
    // earlier.
    const std::string closingCard = "\n**Question:** last question\n**Answer:** last answer\n";
    // Each shape offers many near matches: labels without decoration, bold that never closes, long
    // delimiter or whitespace runs, and questions or answers that find no partner.
    const std::string inputs[] = {
        "Intro " + Repeat("Question Answer Respuesta ", Size),
        Repeat("**Question 1 ", Size),
        Repeat("**", Size),
        Repeat("* ", Size),
        "## " + Repeat(" \t", Size) + "\n",
        Repeat("**Q1:** x\n", Size),
        Repeat("- **A**:\n", Size),
        Repeat("\n \n", Size),
        Repeat("**Q:** a" + Repeat("*", 500) + "\n**A:** b" + Repeat("\n \t", 500) + "\n", Size),
    };
    for (const auto& input : inputs) {
        const auto cards = StudyCardParser::Parse(input + closingCard);
        // Has to be an ASSERT, because back() on an empty vector is undefined. The message is cut
        // to 40 bytes to keep 200 KiB of input out of the log.
        ASSERT_FALSE(cards.empty()) << input.substr(0, 40);
        EXPECT_EQ(cards.back().Answer, "last answer") << input.substr(0, 40);
    }
}

}  // namespace
}  // namespace Velmora::UI::Shared::Helpers
