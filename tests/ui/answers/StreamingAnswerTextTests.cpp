/*
 * Checks that text still streaming in is shown without its half-finished tags and blocks, and that
 * working step by step gives the same result as cleaning the whole text again. StreamCleanup works
 * on a complete string and serves as the reference. StreamingAnswerText is given the whole text so
 * far on each Update and splits it into a committed part and a tail; the two joined are what is
 * shown. The last tests bound the tail, so that it stays small however long the answer grows.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ui/answers/StreamCleanup.h"
#include "ui/answers/StreamingAnswerText.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

TEST(StreamCleanupTest, RemovesOnlyWhatIsStillOpenAtTheEnd) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The cut begins where the open construct begins, so the text before it stays, trailing blank
    // included. A workflow block counts when its fence starts a line, and the line break before
    // the fence is kept. A tag name that has only partly arrived, such as "citat", is cut too,
    // while a less-than sign followed by a blank is plain text.
    const Case cases[] = {
        {"plain", "plain"},
        {R"(a <citation title="x">quote so far)", "a "},
        {R"(a <CITE t>q</cite> b)", R"(a <CITE t>q</cite> b)"},
        {R"(a <cite t>q</citation> b)", "a "},  // another name does not close it
        {"a <citat", "a "},
        {"a < b", "a < b"},
        {"x\n```workflow\n{\"title\":", "x\n"},
        {"x\n```workflow\n{}\n```\nafter", "x\n```workflow\n{}\n```\nafter"},
        {"x ```workflow\n{", "x ```workflow\n{"},  // not at a line start
        {R"(take <drug name="a">Asp)", "take "},
        {R"(<drug n>A</drug> and <cite t>q)", R"(<drug n>A</drug> and )"},
        {"<cite </cite>", ""},  // the closing is part of the opening tag
    };
    for (const auto& c : cases) EXPECT_EQ(StreamCleanup::Clean(c.text), c.expected) << c.text;
}

TEST(StreamCleanupTest, StripsFigureTags) {
    // The figure tag goes whatever the case of its name, and the blanks on both sides of it stay,
    // hence two in a row.
    EXPECT_EQ(StreamCleanup::StripFigureTags(R"(see <Figure-Ref resource="1" page="2"/> here)"),
              "see  here");
    EXPECT_EQ(StreamCleanup::StripFigureTags(""), "");
}

// Streams texts made of the fragments that open and close what the clean-ups look at, in random
// deltas, and checks every step against the four passes over the whole text.
TEST(StreamingAnswerTextTest, EveryDeltaGivesTheSameTextAsCleaningTheWhole) {
    // Some pieces form a construct only when joined, such as three backticks, "wor" and "kflow"
    // for a workflow fence. Others are near misses: longer names, names followed by a hyphen, an
    // underscore or an accented letter, blanks outside ASCII, and U+017F and U+212A, which Unicode
    // case folding maps to s and k.
    const std::vector<std::string> fragments = {"<citation title=\"a\" page=\"1\">",
                                                "</citation>",
                                                "<Cite t>",
                                                "</CITE >",
                                                "</cite",
                                                "<ref>",
                                                "</ref>",
                                                "<drug name=\"x\">",
                                                "</drug>",
                                                "```workflow",
                                                "\n```",
                                                "\n",
                                                "``",
                                                "<",
                                                ">",
                                                "<b",
                                                "</",
                                                "x",
                                                "😀",
                                                " ",
                                                "<ſource>",
                                                "</source>",
                                                "wor",
                                                "<cite </cite>",
                                                "```",
                                                "kflow",
                                                "\t",
                                                "é",
                                                "</cite\u00A0>",
                                                "</SOURCE\u2003>",
                                                "<citeé>",
                                                "<cite…>",
                                                "<é>",
                                                "< b",
                                                "<reference x>",
                                                "</reference>",
                                                "<refe>",
                                                "</drug >",
                                                "<drug\n>",
                                                "<<ref>",
                                                "</ſource>",
                                                "\u212A",
                                                "\n```workflow",
                                                "<cite-x>",
                                                "<cite_x>"};
    // The fixed seed and plain remainders give the same texts with any standard library, because
    // the output of std::mt19937 is specified while that of the standard distributions is not. A
    // failing round can thus be repeated.
    std::mt19937 random(20261217);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (int i = 0; i < 40; ++i) text += fragments[random() % fragments.size()];
        StreamingAnswerText streaming;
        std::size_t end = 0;
        while (end < text.size()) {
            // Moves on by 1 to 6 bytes, capped at the end of the text. A step can end inside a
            // UTF-8 character, for example after two of the emoji's four bytes.
            end = std::min(text.size(), end + 1 + random() % 6);
            streaming.Update(std::string_view(text).substr(0, end));
            const std::string shown = std::string(streaming.Committed().View()) + streaming.Tail();
            // ASSERT ends the test at the first difference, so the message names the shortest
            // failing prefix of that round.
            ASSERT_EQ(shown, StreamCleanup::Clean(std::string_view(text).substr(0, end)))
                << "round " << round << " after " << end << " bytes of: " << text;
        }
    }
}

TEST(StreamingAnswerTextTest, ReplacedTextStartsOver) {
    StreamingAnswerText streaming;
    streaming.Update("first answer");
    // The storage stands for the identity of the committed text: the same storage means Update
    // went on from it, another one means it began anew.
    const auto storage = streaming.Committed().Storage();
    streaming.Update("first answer, more");
    EXPECT_EQ(streaming.Committed().Storage(), storage);  // an append keeps the text
    // This text does not begin with the previous one, so what was committed cannot be kept.
    streaming.Update("final <cite t>q</cite>");
    EXPECT_NE(streaming.Committed().Storage(), storage);
    EXPECT_EQ(std::string(streaming.Committed().View()) + streaming.Tail(),
              "final <cite t>q</cite>");
}

// What stays open in these answers (a citation, an unfinished tag, a workflow block, a drug
// mention, a '<' that begins nothing) leaves a tail no longer than the text after it that the
// clean-ups keep.
TEST(StreamingAnswerTextTest, TailStaysShortBehindWhatNeverCloses) {
    for (const std::string head : {"a <cite t>", "a <b ", "x\n```workflow\n", "<drug n>", "a < b",
                                   "<é> x", "a <ref> b </cite>"}) {
        StreamingAnswerText streaming;
        std::string text = head;
        // Adds about 11 KB in small steps: 1950 words of 5 bytes and 50 closed citations of 30
        // bytes. The tail is measured after each step, so a tail that grows for a while and then
        // shrinks fails as well.
        for (int i = 0; i < 2000; ++i) {
            text += i % 40 == 0 ? "\n\n<citation t=\"s\">q</citation>" : " word";
            streaming.Update(text);
            ASSERT_LE(streaming.Tail().size(), 64u) << head;
        }
        // Losing text would also keep the tail short, so the result is compared with a clean-up of
        // the whole.
        EXPECT_EQ(std::string(streaming.Committed().View()) + streaming.Tail(),
                  StreamCleanup::Clean(text))
            << head;
    }
}

TEST(StreamingAnswerTextTest, TailStaysShortInALongAnswer) {
    StreamingAnswerText streaming;
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        // In a cycle of 50 steps a citation opens at 0 and closes at 10. Its opening tag takes 12
        // bytes, the nine words 36 and the closing tag 7, together 55, which fits the bound of 64.
        // The words have no blanks between them, so the tail has to stay short without a word or
        // line break to commit at.
        text += (i % 50 == 0) ? "<cite t=\"s\">" : (i % 50 == 10 ? "</cite>" : "word");
        streaming.Update(text);
        EXPECT_LE(streaming.Tail().size(), 64u);
    }
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
