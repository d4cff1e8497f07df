#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/RegexMatch.h"
#include "runtime/text/RegexOptions.h"

namespace Velmora::Runtime {

// A regular expression (PCRE2 syntax, UTF-8) compiled once and then applied any number of times,
// from any number of threads at once. Positions are byte offsets into the input.
//
// A time-out bounds the work of each match: it is turned into a backtracking limit at a fixed,
// measured rate, so it stands for roughly that much time on a desktop machine. A match that
// reaches the limit throws RegexMatchTimeoutException. Without a time-out the engine's default
// resource limits still apply and are reported the same way.
class Regex {
public:
    using MatchEvaluator = std::function<std::string(const RegexMatch&)>;

    // Throws RegexParseException for a pattern that does not compile.
    explicit Regex(std::string_view pattern, RegexOptions options = RegexOptions::None,
                   std::optional<std::chrono::milliseconds> matchTimeout = std::nullopt);

    bool IsMatch(std::string_view input) const;
    // The first match at or after startByte; Success() is false when there is none.
    RegexMatch Match(std::string_view input, std::size_t startByte = 0) const;
    // Every non-overlapping match, left to right; after an empty match the search goes on one
    // character further.
    std::vector<RegexMatch> Matches(std::string_view input) const;

    // Replaces every match. In the replacement, $1 or ${1} is a numbered group, ${name} a named
    // group, $& the whole match and $$ a dollar sign; any other '$' is literal.
    std::string Replace(std::string_view input, std::string_view replacement) const;
    std::string Replace(std::string_view input, const MatchEvaluator& evaluator) const;

    // The pieces between matches; the captures of each match that took part are inserted after
    // the piece before it. Input without a match gives one piece, the whole input.
    std::vector<std::string> Split(std::string_view input) const;

    const std::string& Pattern() const;
    RegexOptions Options() const;
    // Names of the named groups, in alphabetical order; the number of a name (its first group
    // when several share it), or nothing.
    std::vector<std::string> GroupNames() const;
    std::optional<std::size_t> GroupNumber(std::string_view name) const;

    // The text with every character that has a meaning in a pattern escaped, including white
    // space and '#', so the result matches the text literally under any options.
    static std::string Escape(std::string_view text);

private:
    struct Compiled;
    class Matcher;

    template <class OnMatch>
    void ForEachMatch(std::string_view input, OnMatch&& onMatch) const;

    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace Velmora::Runtime
