#pragma once

#include <string_view>

namespace Velmora::UI::Shared::Helpers {

// The citation tag of answer texts (docs/component-protocol.md, "Tags inside answer text"):
//   <citation title="Guide" resource="12" page="4" version="7">quoted passage</citation>
struct CitationTagFormat {
    static constexpr std::string_view TagName = "citation";
    static constexpr std::string_view OpeningText = "<citation";
    static constexpr std::string_view TagEnd = ">";
    static constexpr std::string_view ClosingTag = "</citation>";

    // Names the answer model may use for a citation; rewritten into TagName.
    static constexpr std::string_view OpeningTagPattern =
        R"(<(?<name>citation|cite|ref|reference|source)\b(?<attrs>[^>]*)>)";
    static constexpr std::string_view ClosingPatternPrefix = R"(</(?:)";
    static constexpr std::string_view ClosingPatternSeparator = "|";
    static constexpr std::string_view ClosingPatternSuffix = R"()\s*>)";

    // One canonical tag with its passage; attributes in any order, each optional.
    static constexpr std::string_view CitationPattern = R"(
        <citation\b
        (?: (?= [^>]* \s title    \s* = \s* " (?<title>[^"]*)    " ) )?
        (?: (?= [^>]* \s resource \s* = \s* " (?<resource>[^"]*) " ) )?
        (?: (?= [^>]* \s page     \s* = \s* " (?<page>[^"]*)     " ) )?
        (?: (?= [^>]* \s version  \s* = \s* " (?<version>[^"]*)  " ) )?
        [^>]* >
        (?<quote> .*? )
        </citation \s* >)";

    // A quoted passage followed by an empty or self-closing canonical tag.
    static constexpr std::string_view QuoteThenTagPattern = R"(
        (?: " (?<q1>[^"]+) " | “ (?<q2>[^”]+) ” | ‘ (?<q3>[^’]+) ’ | « (?<q4>[^»]+) » )
        \s* <citation (?<attrs>[^>]*) > (?: \s* </citation \s* > )?)";
    static constexpr std::string_view QuoteThenTagBefore = "\"";
    static constexpr std::string_view QuoteThenTagAfter = "\" <citation";
    static constexpr char SelfClosingMark = '/';

    // A title may carry this escape of '&'.
    static constexpr std::string_view TitleFind = "&amp;";
    static constexpr std::string_view TitleReplace = "&";
};

}  // namespace Velmora::UI::Shared::Helpers
