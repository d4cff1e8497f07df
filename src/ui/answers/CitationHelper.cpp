/*
 * Brings the citation tags of an answer into one canonical form with the patterns of
 * CitationTagFormat. One path rewrites the opening tags, gathers the names they used and builds a
 * second pattern from those names for the closings. The other path takes a quoted passage followed
 * by a tag and makes the tag wrap the passage. In both, a match that times out gives back the
 * input unchanged.
 */
#include "ui/answers/CitationHelper.h"

#include <set>

#include "runtime/text/Regex.h"
#include "runtime/text/RegexMatchTimeoutException.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "ui/answers/CitationTagFormat.h"
#include "ui/answers/PatternLimits.h"

namespace Velmora::UI::Shared::Helpers {

using Runtime::Regex;
using Runtime::RegexMatch;
using Runtime::RegexOptions;
using UI::Shared::Components::Chat::PatternLimits;

namespace {

// Lower-case ASCII, so that the set holds each name once whatever its letter case.
std::string FoldName(std::string_view name) {
    // "Cite" and "CITE" both become "cite". Bytes outside A to Z pass unchanged, so UTF-8
    // sequences stay whole.
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Every accepted opening tag made canonical, and the closings of the names that opened.
std::string RewriteTags(const std::string& text) {
    static const Regex opening(CitationTagFormat::OpeningTagPattern,
                               RegexOptions::IgnoreCase | RegexOptions::DotAll,
                               PatternLimits::ServerText);
    std::set<std::string> names;
    // Only the name is replaced; the attributes are carried over as written. The callback fills
    // the set as a side effect, so this pass must finish before the closing pattern is built.
    std::string result = opening.Replace(text, [&](const RegexMatch& match) {
        names.insert(FoldName(match.Group("name").Value));
        return std::string(CitationTagFormat::OpeningText) +
               std::string(match.Group("attrs").Value) + std::string(CitationTagFormat::TagEnd);
    });
    if (names.empty()) return result;
    // With the canonical name in the set, a canonical closing in another letter case also becomes
    // the exact text that CitationList searches for.
    names.insert(std::string(CitationTagFormat::TagName));

    std::string pattern(CitationTagFormat::ClosingPatternPrefix);
    bool first = true;
    for (const auto& name : names) {
        if (!first) pattern += CitationTagFormat::ClosingPatternSeparator;
        // The names come from the answer itself, so they are escaped to match literally inside the
        // pattern.
        pattern += Regex::Escape(name);
        first = false;
    }
    pattern += CitationTagFormat::ClosingPatternSuffix;
    // Unlike the opening pattern this one cannot be static, because it depends on the names found
    // in this text.
    const Regex closing(pattern, RegexOptions::IgnoreCase, PatternLimits::ServerText);
    return closing.Replace(
        result, [](const RegexMatch&) { return std::string(CitationTagFormat::ClosingTag); });
}

// `"passage" <citation …/>` as the canonical tag around the passage.
std::string RewriteQuoteThenTag(const RegexMatch& match) {
    std::string quote;
    bool found = false;
    // The first group that took part in the match wins. Success is tested instead of the text, so
    // that an empty passage still counts as found.
    for (const char* name : {"q1", "q2", "q3", "q4"}) {
        if (match.Group(name).Success) {
            quote = std::string(match.Group(name).Value);
            found = true;
            break;
        }
    }
    if (!found) quote = std::string(match.Group("q4").Value);
    quote = Runtime::TextTrim::Trim(quote);

    // The self-closing mark must go, because a closing tag is added below. With a slash as the
    // mark, ` title="A" /` is reduced to ` title="A"`; the leading space stays to part the
    // attributes from the tag name.
    std::string attributes = Runtime::TextTrim::TrimEnd(match.Group("attrs").Value);
    if (!attributes.empty() && attributes.back() == CitationTagFormat::SelfClosingMark) {
        attributes.pop_back();
        attributes = Runtime::TextTrim::TrimEnd(attributes);
    }
    // The passage is written twice: once before the tag, where the reader had it, and once inside
    // as the tag's content.
    return std::string(CitationTagFormat::QuoteThenTagBefore) + quote +
           std::string(CitationTagFormat::QuoteThenTagAfter) + attributes +
           std::string(CitationTagFormat::TagEnd) + quote +
           std::string(CitationTagFormat::ClosingTag);
}

}  // namespace

std::optional<std::string> CitationHelper::FixCitationTags(const std::optional<std::string>& text) {
    if (!text) return text;
    return FixCitationTags(*text);
}

std::string CitationHelper::FixCitationTags(const std::string& text) {
    if (text.empty()) return text;
    // RewriteTags works on a copy, so a timeout in the closing pass also drops the rewritten
    // openings and no half-converted text gets out.
    try {
        return RewriteTags(text);
    } catch (const Runtime::RegexMatchTimeoutException&) {
        return text;  // the text as it stands
    }
}

std::optional<std::string> CitationHelper::NormalizeQuoteThenTagCitations(
    const std::optional<std::string>& text) {
    // Absent or empty text, and text without an opening tag, returns here and never pays for the
    // pattern search.
    if (!text || text->empty() ||
        !Runtime::TextCompare::Contains(*text, CitationTagFormat::OpeningText,
                                        Runtime::StringComparison::OrdinalIgnoreCase))
        return text;
    static const Regex quoteThenTag(CitationTagFormat::QuoteThenTagPattern,
                                    RegexOptions::Compiled | RegexOptions::Extended,
                                    PatternLimits::ServerText);
    try {
        return quoteThenTag.Replace(*text, RewriteQuoteThenTag);
    } catch (const Runtime::RegexMatchTimeoutException&) {
        return text;  // the text as it stands
    }
}

}  // namespace Velmora::UI::Shared::Helpers
