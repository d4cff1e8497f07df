/*
 * Turns the citation tags of an answer into a list of distinct sources, and into a plain copy of
 * the text with reference numbers. Both start from the canonical text of CitationHelper and search
 * it only up to its last closing tag. Both identify a source by the same key of title, resource
 * and page, which lets PrepareContent find the number of an entry that Parse returned. Numbers
 * start at 1 and follow first appearance.
 */
#include "ui/answers/CitationList.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <set>

#include "runtime/text/Regex.h"
#include "runtime/text/RegexMatchTimeoutException.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "ui/answers/CitationHelper.h"
#include "ui/answers/CitationTagFormat.h"
#include "ui/answers/PatternLimits.h"

namespace Velmora::UI::Shared::Components::Chat {

using Helpers::CitationHelper;
using Helpers::CitationTagFormat;
using Runtime::Regex;
using Runtime::RegexMatch;
using Runtime::RegexOptions;

namespace {

constexpr char KeySeparator = '|';
// The space stands before the mark in running text, as in `passage [2]`, and after it in the
// source list, as in `[2] Title`.
constexpr std::string_view MarkOpen = " [";
constexpr std::string_view MarkClose = "]";
constexpr std::string_view PrefixOpen = "[";
constexpr std::string_view PrefixClose = "] ";
constexpr std::string_view SourcesLead = "\n\n";
constexpr std::string_view LineEnd = "\n";
constexpr std::string_view PageBefore = " (";
constexpr std::string_view PageAfter = ")";
constexpr std::string_view QuoteBefore = " — \"";
constexpr std::string_view QuoteAfter = "\"";

const Regex& CitationPattern() {
    // Built on the first call and then shared by Parse and PrepareContent, so both see the same
    // citations in a text.
    static const Regex pattern(CitationTagFormat::CitationPattern,
                               RegexOptions::IgnoreCase | RegexOptions::Compiled |
                                   RegexOptions::DotAll | RegexOptions::Extended,
                               PatternLimits::ServerText);
    return pattern;
}

// The part of a canonical text where citations can be: up to its last closing tag (the
// canonical form writes every closing the pattern could match exactly so). An opening after it
// has no passage that ends; searching for one would read to the end of the text from each such
// opening, so a text of many unclosed openings would cost the square of its length.
std::string_view SearchedPart(std::string_view canonical) {
    // The result is a view into the argument, which must outlive it. Without a closing tag it is
    // empty, so nothing is found.
    const auto last = canonical.rfind(CitationTagFormat::ClosingTag);
    return last == std::string_view::npos
               ? std::string_view()
               : canonical.substr(0, last + CitationTagFormat::ClosingTag.size());
}

std::string ReadTitle(const RegexMatch& match) {
    // Keys and entries both take the title from here; a title read in another way would not match
    // its number later.
    return Runtime::TextCompare::Replace(match.Group("title").Value, CitationTagFormat::TitleFind,
                                         CitationTagFormat::TitleReplace);
}

std::string NumberText(std::optional<int> number) {
    return number ? std::to_string(*number) : std::string();
}

std::string SourceKey(const std::string& title, std::optional<int> resourceId,
                      std::optional<int> pageNumber) {
    // Title "Guide", resource 7 and page 12 give "Guide|7|12". A missing page leaves its place
    // empty, "Guide|7|", which keeps it apart from page 0.
    return title + KeySeparator + NumberText(resourceId) + KeySeparator + NumberText(pageNumber);
}

std::string SourceKey(const RegexMatch& match) {
    // The numbers are parsed before they enter the key, so pages "7" and " 07 " are one source,
    // and a page that is no valid number counts as missing.
    return SourceKey(ReadTitle(match), CitationList::ParseInt(match.Group("resource").Value),
                     CitationList::ParseInt(match.Group("page").Value));
}

std::string SourceLine(int number, const CitationEntry& entry,
                       const Velmora::Components::IStringLocalizer<void>& loc) {
    std::string line = CitationList::NumberPrefix(number) + entry.Title;
    // The optional is tested, not its value, so page 0 is still shown. A full line reads `[2]
    // Guide (page text) — "quote"`.
    if (entry.PageNumber)
        line += std::string(PageBefore) + loc(CitationList::PageTextKey, *entry.PageNumber) +
                std::string(PageAfter);
    if (!entry.Quote.empty())
        line += std::string(QuoteBefore) + entry.Quote + std::string(QuoteAfter);
    return line;
}

}  // namespace

std::optional<int> CitationList::ParseInt(std::string_view capture) {
    const std::string trimmed = Runtime::TextTrim::Trim(capture);
    std::string_view digits = trimmed;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    // from_chars accepts a minus of its own, so a digit is required right after the sign;
    // otherwise "--5" would be read as 5.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Refuses values beyond 64 bits, and trailing characters as in "12a".
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // The sign is applied in 64 bits before the range check, so -2147483648 is accepted and
    // 2147483648 is not.
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::string CitationList::NumberPrefix(std::optional<int> number) {
    if (!number) return {};
    return std::string(PrefixOpen) + std::to_string(*number) + std::string(PrefixClose);
}

CitationList::Entries CitationList::Parse(const std::string& text) {
    const std::string canonical = CitationHelper::FixCitationTags(text);
    std::vector<RegexMatch> matches;
    try {
        matches = CitationPattern().Matches(SearchedPart(canonical));
    } catch (const Runtime::RegexMatchTimeoutException&) {
        return std::nullopt;  // the answer shows as it stands, without a source list
    }
    std::set<std::string> seen;
    std::vector<CitationEntry> entries;
    for (const RegexMatch& match : matches) {
        const std::string title = ReadTitle(match);
        const auto resourceId = ParseInt(match.Group("resource").Value);
        const auto pageNumber = ParseInt(match.Group("page").Value);
        // A repeated source is skipped whole. The version is not part of the key, so citations
        // that differ only in version or quote become one entry with the values of the first.
        if (!seen.insert(SourceKey(title, resourceId, pageNumber)).second) continue;
        entries.push_back({title, pageNumber, match.Group("quote").Value, resourceId,
                           ParseInt(match.Group("version").Value)});
    }
    // An empty list is never returned; no citation and a timed-out search look the same to the
    // caller.
    if (entries.empty()) return std::nullopt;
    return entries;
}

std::string CitationList::PrepareContent(const std::string& text, const Entries& citations,
                                         const Velmora::Components::IStringLocalizer<void>& loc) {
    // Maps each source key to its number for this text.
    std::map<std::string, int> numbers;
    int next = 1;
    const std::string canonical = CitationHelper::FixCitationTags(text);
    // A view into canonical, which therefore has to stay unchanged until the tail is appended
    // below.
    const std::string_view searched = SearchedPart(canonical);
    std::string result;
    try {
        result = CitationPattern().Replace(searched, [&](const RegexMatch& match) {
            // next is used up only when the key is new: sources A, B, A are marked 1, 2, 1, and a
            // fourth citation of a new source C gets 3.
            auto [position, added] = numbers.try_emplace(SourceKey(match), next);
            if (added) ++next;
            return match.Group("quote").Value + std::string(MarkOpen) +
                   std::to_string(position->second) + std::string(MarkClose);
        });
    } catch (const Runtime::RegexMatchTimeoutException&) {
        return text;  // the text as it stands
    }
    // The searched part is a prefix of canonical, so its size is also where the untouched tail
    // begins. With no closing tag that is 0, and the whole text is appended.
    result.append(canonical, searched.size());
    if (!citations || citations->empty()) return result;

    result += std::string(SourcesLead) + loc[SourcesHeadingKey] + std::string(LineEnd);
    // Ordering by number makes the list follow the marks in the text, whatever the order of the
    // entries. The pointers refer to the caller's citations, which outlive this map.
    std::map<int, const CitationEntry*> byNumber;
    for (const CitationEntry& entry : *citations) {
        // The entry's title has already been through ReadTitle, so it goes into the key as it is.
        // An entry whose key is not cited in this text has no number and gets no line.
        const auto found = numbers.find(SourceKey(entry.Title, entry.ResourceId, entry.PageNumber));
        if (found != numbers.end()) byNumber[found->second] = &entry;
    }
    for (int n = 1; n <= static_cast<int>(byNumber.size()); ++n) {
        const auto found = byNumber.find(n);
        if (found != byNumber.end())
            result += SourceLine(n, *found->second, loc) + std::string(LineEnd);
    }
    return result;
}

}  // namespace Velmora::UI::Shared::Components::Chat
