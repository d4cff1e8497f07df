/*
 * Checks the regex wrapper over UTF-8 text: options, groups, repeated matching, replacing,
 * splitting, time-outs and use from several threads. Positions are byte offsets, yet matching
 * moves by whole characters, and many of the expected counts and indexes rest on that difference.
 * The option table runs twice, with and without Compiled, since both ways must give the same
 * matches.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/text/Regex.h"
#include "runtime/text/RegexMatchTimeoutException.h"
#include "runtime/text/RegexParseException.h"

using namespace Velmora::Runtime;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> Values(const std::vector<RegexMatch>& matches) {
    std::vector<std::string> values;
    for (const RegexMatch& match : matches) values.push_back(match.Value());
    return values;
}

struct OptionCase {
    const char* Pattern;
    RegexOptions Options;
    const char* Input;
    const char* Expected;  // nullptr: no match
};

class RegexOptionTest : public ::testing::TestWithParam<bool> {};

TEST_P(RegexOptionTest, OptionsChangeWhatMatches) {
    // Without Multiline the anchors hold only at the ends of the input, so a "b" on a middle line
    // is not found. Under Extended, blanks and the # comment are not part of the pattern, which
    // leaves "ab". The classes \w and \d cover letters and digits of other scripts.
    const OptionCase cases[] = {
        {"hello", RegexOptions::None, "HeLLo", nullptr},
        {"hello", RegexOptions::IgnoreCase, "say HeLLo", "HeLLo"},
        {"ärger|ωμέγα", RegexOptions::IgnoreCase, "ΩΜΈΓΑ", "ΩΜΈΓΑ"},
        {"^b$", RegexOptions::None, "a\nb\nc", nullptr},
        {"^b$", RegexOptions::Multiline, "a\nb\nc", "b"},
        {"a.b", RegexOptions::None, "a\nb", nullptr},
        {"a.b", RegexOptions::DotAll, "a\nb", "a\nb"},
        {"a b # a comment", RegexOptions::Extended, "xaby", "ab"},
        {"\\w+", RegexOptions::None, "— 答案 x", "答案"},
        {"\\d+", RegexOptions::None, "رقم ٣٤", "٣٤"},
        {"[א-ת]+", RegexOptions::None, "abc שלום", "שלום"},
        {".", RegexOptions::None, "😀", "😀"},
    };
    const RegexOptions extra = GetParam() ? RegexOptions::Compiled : RegexOptions::None;
    for (const OptionCase& c : cases) {
        const RegexMatch match = Regex(c.Pattern, c.Options | extra).Match(c.Input);
        if (c.Expected == nullptr) {
            EXPECT_FALSE(match.Success()) << c.Pattern << " on " << c.Input;
        } else {
            EXPECT_EQ(match.Value(), c.Expected) << c.Pattern << " on " << c.Input;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InterpretedAndCompiled, RegexOptionTest, ::testing::Bool());

TEST(RegexTest, NamedGroupsReportPositionsAndAbsence) {
    // The raw string needs its own delimiter because the pattern contains a bracket followed by a
    // quote, which would end a plain one.
    const Regex citation(R"re(<cite\s+title="(?<title>[^"]*)"(?:\s+page="(?<page>\d+)")?\s*>)re",
                         RegexOptions::IgnoreCase | RegexOptions::Compiled);
    const RegexMatch withPage = citation.Match(R"(答 <CITE title="Guide" page="12">)");
    ASSERT_TRUE(withPage.Success());
    EXPECT_EQ(withPage.Index(), 4u);  // byte offset: 答 is three bytes
    EXPECT_EQ(withPage.Group("title").Value, "Guide");
    EXPECT_EQ(withPage.Group("page").Value, "12");
    const RegexMatch withoutPage = citation.Match(R"(<cite title="Guide">)");
    // A group that took no part and a name the pattern lacks look the same here: both report
    // Success as false, and neither throws.
    EXPECT_FALSE(withoutPage.Group("page").Success);
    EXPECT_FALSE(withoutPage.Group("nonexistent").Success);
    // Names come back in alphabetical order, not in order of number: "title" is group 1 and "page"
    // is group 2.
    EXPECT_EQ(citation.GroupNames(), (std::vector<std::string>{"page", "title"}));
    EXPECT_EQ(citation.GroupNumber("page"), 2u);
    EXPECT_FALSE(citation.GroupNumber("nonexistent"));

    // The name q is used by two groups; looking it up must give the one that took part, not simply
    // the first.
    const Regex quotes(R"re("(?<q>[^"]*)"|'(?<q>[^']*)')re");
    EXPECT_EQ(quotes.Match("say 'hi'").Group("q").Value, "hi");  // the alternative that matched
}

TEST(RegexTest, FindAllStepsPastEmptyMatches) {
    // The empty matches lie before the "b" and at the very end; the one in between takes the whole
    // run.
    EXPECT_EQ(Values(Regex("a*").Matches("baaa")), (std::vector<std::string>{"", "aaa", ""}));
    // After an empty match the search moves on by a whole character, so the matches lie at bytes
    // 0, 4 and 7, never inside a sequence.
    EXPECT_EQ(Regex("x*").Matches("😀答").size(), 3u);  // before, between and after
    // After an empty match the search does not try for a longer one at the same place, which would
    // have produced "a".
    EXPECT_EQ(Values(Regex("a*?").Matches("aa")), (std::vector<std::string>{"", "", ""}));
    const auto words = Regex("\\w+").Matches("one, two; три");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[2].Value(), "три");
    EXPECT_EQ(words[2].Index(), 10u);
}

TEST(RegexTest, ReplaceSubstitutesGroups) {
    // Groups are numbered from left to right whether named or not, so the year is $1 and the month
    // is $2.
    const Regex date("(?<y>\\d{4})-(\\d\\d)");
    struct ReplaceCase {
        const char* Replacement;
        const char* Expected;
    };
    const ReplaceCase cases[] = {
        {"$2/${y}", "on 03/2024."}, {"[$&]", "on [2024-03]."},
        {"$$1", "on $1."},          {"$3", "on $3."},      // no such group: literal
        {"${x}", "on ${x}."},       {"$10", "on 20240."},  // group 1, then a literal 0
        {"${1}0", "on 20240."},     {"$", "on $."},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(date.Replace("on 2024-03.", c.Replacement), c.Expected) << c.Replacement;
    }
    int number = 0;
    // The callback runs once for each match, from left to right, which is what makes the running
    // number come out in order.
    const std::string numbered =
        Regex("\\[cite\\]").Replace("a[cite] b[cite]", [&](const RegexMatch&) {
            return "[" + std::to_string(++number) + "]";
        });
    EXPECT_EQ(numbered, "a[1] b[2]");
    // The pattern matches empty before "a", between the letters and at the end, and each of these
    // gets a dash.
    EXPECT_EQ(Regex("x*").Replace("ab", "-"), "-a-b-");
}

TEST(RegexTest, SplitKeepsCapturedSeparators) {
    EXPECT_EQ(Regex("\\s*,\\s*").Split("a , b,c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Regex("(-)").Split("1-2"), (std::vector<std::string>{"1", "-", "2"}));
    EXPECT_EQ(Regex(";").Split("none"), (std::vector<std::string>{"none"}));
    // A separator at either end yields an empty string there instead of being swallowed.
    EXPECT_EQ(Regex(",").Split(",a,"), (std::vector<std::string>{"", "a", ""}));
}

TEST(RegexTest, EscapedTextMatchesItselfUnderEveryOption) {
    // The blanks and the # matter under Extended, where they would be ignored if Escape left them
    // as they are.
    const std::string text = "a+b (c) [d] {e} ^f$ g.h|i? #j \\k\tמ\u200Fל*";
    const std::string escaped = Regex::Escape(text);
    for (const RegexOptions options :
         {RegexOptions::None, RegexOptions::Extended | RegexOptions::IgnoreCase}) {
        const RegexMatch match = Regex(escaped, options).Match("<" + text + ">");
        EXPECT_EQ(match.Value(), text);
    }
}

TEST(RegexTest, TimeOutIsReportedAndNotTakenForNoMatch) {
    // The final "!" makes "^(a+)+$" fail, but only after trying the ways of cutting 40 letters
    // into runs, about 2 to the power 39 of them.
    const std::string input = std::string(40, 'a') + "!";
    for (const RegexOptions options : {RegexOptions::None, RegexOptions::Compiled}) {
        const Regex catastrophic("^(a+)+$", options, 20ms);
        EXPECT_THROW(catastrophic.IsMatch(input), RegexMatchTimeoutException);
        EXPECT_THROW(catastrophic.Matches(input), RegexMatchTimeoutException);
        // The same input and time limit with a pattern that fits at the first attempt, showing
        // that the limit alone does not cause the exception.
        EXPECT_TRUE(Regex("^(a+)+!$", options, 20ms).IsMatch(input));
    }
    // Without a time-out the engine's own limits still end the match.
    EXPECT_THROW(Regex("^(a+)+$").IsMatch(input), RegexMatchTimeoutException);
}

TEST(RegexTest, RejectsBadPatternsAndToleratesBadInput) {
    try {
        Regex("ab(c");
        FAIL() << "expected a parse error";
    } catch (const RegexParseException& error) {
        // The offset is the length of the pattern: the missing bracket is noticed only at its end.
        EXPECT_EQ(error.Offset(), 4u);
    }
    EXPECT_THROW(Regex("(?<n>a)(?<n"), RegexParseException);
    // The literal is split because a hex escape takes every hex digit that follows, and "bb" would
    // have become part of \xFE.
    EXPECT_EQ(Regex("b+")
                  .Match("\xFF\xFE"
                         "bb\xC3")
                  .Value(),
              "bb");
    // Each invalid byte counts as one character to step over, giving empty matches at 0, 1 and 2.
    EXPECT_EQ(Regex("x*").Matches("\xFF\xFE").size(), 3u);
}

TEST(RegexTest, OneRegexServesManyThreads) {
    const Regex marker("(?m)^(?<label>Q|A)\\d*:", RegexOptions::Compiled, 1000ms);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Q" + std::to_string(i) + ": why?\nA: because\n";
    std::vector<std::size_t> counts(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < counts.size(); ++t) {
        // Each thread writes only its own element, and the vector is never resized, so no lock is
        // needed. The index is captured by value because the loop goes on changing it.
        threads.emplace_back([&, t] { counts[t] = marker.Matches(text).size(); });
    }
    for (std::thread& thread : threads) thread.join();
    // Each of the 200 rounds adds two marked lines, one starting with Q and a number and one with
    // a bare A.
    for (const std::size_t count : counts) EXPECT_EQ(count, 400u);
}

}  // namespace
