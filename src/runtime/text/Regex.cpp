/*
 * Runs regular expressions over UTF-8 text with PCRE2, reporting positions as byte offsets. The
 * constructor compiles the pattern once into a Compiled record; each search then makes a Matcher
 * with match data of its own and reads that record. Matches, Split and both forms of Replace share
 * one loop, ForEachMatch, which also steps past empty matches. The time-out is not measured by a
 * clock: the constructor turns it into a limit on matching steps, and reaching that limit surfaces
 * as RegexMatchTimeoutException.
 */
#include "runtime/text/Regex.h"

// Must come before the include: it makes the generic names such as pcre2_match stand for the 8-bit
// functions, which take UTF-8 bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "runtime/text/RegexMatchTimeoutException.h"
#include "runtime/text/RegexParseException.h"
#include "runtime/text/Utf8.h"

namespace Velmora::Runtime {

namespace {

// Backtracking steps per millisecond of time-out, measured on catastrophic patterns on a current
// desktop processor: the interpreter does about 90 000, compiled code 275 000 to 700 000.
constexpr std::uint64_t InterpretedStepsPerMillisecond = 100'000;
constexpr std::uint64_t CompiledStepsPerMillisecond = 300'000;

// The stack starts at 32 KiB and may grow to 4 MiB. A match that needs more ends with
// PCRE2_ERROR_JIT_STACKLIMIT, which Run reports as a time-out.
constexpr std::size_t JitStackStart = 32 * 1024;
constexpr std::size_t JitStackMax = 4 * 1024 * 1024;

// The deleters let unique_ptr own the PCRE2 handles, so an exception thrown halfway through the
// constructor still frees what was created.
struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct JitStackDeleter {
    void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};

// A negative length means that the code is unknown or the message did not fit; otherwise the
// buffer holds a NUL-terminated message.
std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    return length < 0 ? "unknown error" : std::string(reinterpret_cast<char*>(buffer));
}

// Compiled code runs on a stack of its own per thread, larger than the default, so that long
// inputs do not exhaust it; PCRE2 falls back to a small machine-stack area when this is null.
pcre2_jit_stack* ThreadJitStack(void*) {
    // Created at a thread's first call and kept until the thread ends, so later matches on that
    // thread reuse it.
    thread_local std::unique_ptr<pcre2_jit_stack, JitStackDeleter> stack(
        pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr));
    return stack.get();
}

// The base flags apply to every pattern: UTF-8 text, Unicode properties for classes such as \w,
// and several groups under one name. With PCRE2_MATCH_INVALID_UTF, malformed bytes in the input
// match nothing instead of making the search fail.
std::uint32_t CompileFlags(RegexOptions options) {
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_DUPNAMES;
    if (HasOption(options, RegexOptions::IgnoreCase)) flags |= PCRE2_CASELESS;
    if (HasOption(options, RegexOptions::Multiline)) flags |= PCRE2_MULTILINE;
    if (HasOption(options, RegexOptions::DotAll)) flags |= PCRE2_DOTALL;
    if (HasOption(options, RegexOptions::Extended)) flags |= PCRE2_EXTENDED;
    return flags;
}

// Separates a search that ran out of its allowance from other failures; Run throws a different
// exception for each.
bool IsResourceLimit(int code) {
    return code == PCRE2_ERROR_MATCHLIMIT || code == PCRE2_ERROR_DEPTHLIMIT ||
           code == PCRE2_ERROR_HEAPLIMIT || code == PCRE2_ERROR_JIT_STACKLIMIT;
}

// Each table entry holds the group number in two bytes, high byte first, then the NUL-terminated
// name. Bytes 1 and 2 thus give group 258. As PCRE2_DUPNAMES is set, one name can collect several
// numbers.
RegexGroupNames ReadGroupNames(const pcre2_code* code) {
    std::uint32_t count = 0;
    std::uint32_t entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
    RegexGroupNames names;
    for (std::uint32_t i = 0; i < count; ++i) {
        const PCRE2_SPTR entry = table + i * entrySize;
        const std::size_t number = (static_cast<std::size_t>(entry[0]) << 8) | entry[1];
        names[reinterpret_cast<const char*>(entry + 2)].push_back(number);
    }
    return names;
}

// One piece of a replacement text: literal text, or a group (by number) to insert.
struct ReplacementPiece {
    // Left empty when Group is set.
    std::string Literal;
    // No value marks a literal piece; 0 inserts the whole match.
    std::optional<std::size_t> Group;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Everything a search needs, filled in by the constructor and only read afterwards. What a search
// writes goes into the Matcher's match data instead.
struct Regex::Compiled {
    std::string Pattern;
    RegexOptions Options = RegexOptions::None;
    std::unique_ptr<pcre2_code, CodeDeleter> Code;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> Context;
    std::shared_ptr<const RegexGroupNames> Names;
    std::size_t GroupCount = 1;  // group 0 included
};

// Runs the pattern at given offsets with match data of its own.
class Regex::Matcher {
public:
    // Sizing the match data from the pattern gives one offset pair for each of the GroupCount
    // groups, which the loop in ToMatch relies on. The Compiled record is held by reference and
    // must outlive the Matcher.
    explicit Matcher(const Compiled& compiled)
        : compiled_(compiled),
          data_(pcre2_match_data_create_from_pattern(compiled.Code.get(), nullptr)) {
        if (!data_) throw std::bad_alloc();
    }

    // False when nothing matches at or after `start`; throws when a limit is reached.
    bool Run(std::string_view input, std::size_t start) {
        const int result =
            pcre2_match(compiled_.Code.get(), reinterpret_cast<PCRE2_SPTR>(input.data()),
                        input.size(), start, 0, data_.get(), compiled_.Context.get());
        if (result == PCRE2_ERROR_NOMATCH) return false;
        if (IsResourceLimit(result)) {
            throw RegexMatchTimeoutException("The regular expression exceeded its match limit (" +
                                             ErrorText(result) + ").");
        }
        if (result < 0)
            throw std::runtime_error("Regular expression match failed: " + ErrorText(result));
        return true;
    }

    // Start and End are meaningful only after Run has returned true, and the next Run overwrites
    // them.
    std::size_t Start() const { return pcre2_get_ovector_pointer(data_.get())[0]; }
    std::size_t End() const { return pcre2_get_ovector_pointer(data_.get())[1]; }

    // Copies the matched text out of the input, so the groups stay intact when the next Run reuses
    // the match data.
    RegexMatch ToMatch(std::string_view input) const {
        const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data_.get());
        std::vector<RegexGroup> groups(compiled_.GroupCount);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const PCRE2_SIZE start = offsets[2 * i];
            const PCRE2_SIZE end = offsets[2 * i + 1];
            // A group that took no part in the match keeps its initial value. An end before the
            // start is skipped too, since the unsigned length end - start would wrap.
            if (start == PCRE2_UNSET || end < start) continue;
            groups[i] = {true, start, end - start, std::string(input.substr(start, end - start))};
        }
        return RegexMatch(std::move(groups), compiled_.Names);
    }

private:
    const Compiled& compiled_;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data_;
};

Regex::Regex(std::string_view pattern, RegexOptions options,
             std::optional<std::chrono::milliseconds> matchTimeout) {
    // Filled in locally and handed to compiled_ as the last step, so a failure on the way leaves
    // no half-built record behind.
    auto compiled = std::make_shared<Compiled>();
    compiled->Pattern = std::string(pattern);
    compiled->Options = options;

    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> compileContext(
        pcre2_compile_context_create(nullptr));
    if (!compileContext) throw std::bad_alloc();
    // With LF as the only newline, a carriage return is an ordinary character: the dot matches it,
    // and in multiline mode ^ and $ look only at "\n".
    pcre2_set_newline(compileContext.get(), PCRE2_NEWLINE_LF);

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    compiled->Code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                       CompileFlags(options), &errorCode, &errorOffset,
                                       compileContext.get()));
    if (!compiled->Code) {
        throw RegexParseException("Invalid regular expression at offset " +
                                      std::to_string(errorOffset) + ": " + ErrorText(errorCode),
                                  errorOffset);
    }
    // When JIT compilation is not available or fails, the pattern still works through the
    // interpreter. The flag records what really happened, because the step rate below depends on
    // it.
    const bool jit = HasOption(options, RegexOptions::Compiled) &&
                     pcre2_jit_compile(compiled->Code.get(), PCRE2_JIT_COMPLETE) == 0;

    compiled->Context.reset(pcre2_match_context_create(nullptr));
    if (!compiled->Context) throw std::bad_alloc();
    // Passing a callback instead of a fixed stack lets one context serve several threads, each
    // getting its own stack.
    pcre2_jit_stack_assign(compiled->Context.get(), ThreadJitStack, nullptr);
    // Without a time-out the library's default match limit stays in force, so a search can still
    // end in RegexMatchTimeoutException.
    if (matchTimeout) {
        // Zero and negative time-outs count as one millisecond.
        const auto milliseconds =
            static_cast<std::uint64_t>(std::max<std::int64_t>(matchTimeout->count(), 1));
        const std::uint64_t rate =
            jit ? CompiledStepsPerMillisecond : InterpretedStepsPerMillisecond;
        // 50 ms gives 5,000,000 steps interpreted or 15,000,000 compiled. The setter takes 32
        // bits, so the cap of 4,294,967,295 is reached at about 43 seconds interpreted and 14
        // seconds compiled.
        const std::uint64_t limit =
            std::min<std::uint64_t>(milliseconds * rate, std::numeric_limits<std::uint32_t>::max());
        pcre2_set_match_limit(compiled->Context.get(), static_cast<std::uint32_t>(limit));
    }

    std::uint32_t captures = 0;
    pcre2_pattern_info(compiled->Code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    // A pattern with two capturing groups has a count of 3, so valid group numbers are those below
    // GroupCount.
    compiled->GroupCount = captures + 1;
    compiled->Names = std::make_shared<const RegexGroupNames>(ReadGroupNames(compiled->Code.get()));
    compiled_ = std::move(compiled);
}

// Calls onMatch for successive matches from left to right. With a* on "baac" it reports the ranges
// 0-0, 1-3, 3-3 and 4-4. The callback must read what it needs at once, since the same Matcher runs
// again afterwards.
template <class OnMatch>
void Regex::ForEachMatch(std::string_view input, OnMatch&& onMatch) const {
    Matcher matcher(*compiled_);
    std::size_t start = 0;
    // A start equal to the input size is still searched, because a pattern may match empty at the
    // very end.
    while (start <= input.size() && matcher.Run(input, start)) {
        onMatch(matcher);
        const std::size_t end = std::max(matcher.End(), start);
        if (end > matcher.Start()) {
            start = end;
            continue;
        }
        // An empty match: search again one character further.
        if (end == input.size()) break;
        // Stepping over a whole character, not one byte, keeps the next search from starting
        // inside a multi-byte sequence. Without this step the same empty match would be found
        // forever.
        start = end;
        Utf8::DecodeNext(input, start);
    }
}

// Skips ToMatch, so no group text is copied.
bool Regex::IsMatch(std::string_view input) const {
    Matcher matcher(*compiled_);
    return matcher.Run(input, 0);
}

// The whole input is passed along with an offset instead of a substring, so lookbehind, \b and ^
// still see the text before startByte and the reported offsets count from the start of the input.
// A start beyond the end gives the same empty result as no match.
RegexMatch Regex::Match(std::string_view input, std::size_t startByte) const {
    if (startByte > input.size()) return RegexMatch();
    Matcher matcher(*compiled_);
    if (!matcher.Run(input, startByte)) return RegexMatch();
    return matcher.ToMatch(input);
}

std::vector<RegexMatch> Regex::Matches(std::string_view input) const {
    std::vector<RegexMatch> matches;
    ForEachMatch(input, [&](const Matcher& matcher) { matches.push_back(matcher.ToMatch(input)); });
    return matches;
}

std::string Regex::Replace(std::string_view input, std::string_view replacement) const {
    // Parsed once: literal runs and group references.
    std::vector<ReplacementPiece> pieces;
    // Neighbouring literal text is merged into one piece; a new piece starts only at the beginning
    // or after a group.
    const auto literal = [&](std::string_view text) {
        if (pieces.empty() || pieces.back().Group) pieces.push_back({});
        pieces.back().Literal.append(text);
    };
    const std::size_t groupCount = compiled_->GroupCount;
    // A dollar sign that begins no valid reference is kept as a literal and the scan goes on right
    // after it, so "${x" comes out unchanged, as does "$9" when there is no group 9.
    for (std::size_t i = 0; i < replacement.size();) {
        const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (replacement[i] != '$' || next == '\0') {
            literal(replacement.substr(i++, 1));
        } else if (next == '$') {
            literal("$");
            i += 2;
        } else if (next == '&') {
            pieces.push_back({{}, 0});
            i += 2;
        } else if (IsDigit(next)) {
            // The longest run of digits that names an existing group.
            std::size_t digitsEnd = i + 1;
            while (digitsEnd < replacement.size() && IsDigit(replacement[digitsEnd])) ++digitsEnd;
            std::size_t length = digitsEnd - i - 1;
            // With groups 0 to 2, "$12" first tries 12, which does not exist, then 1, and so
            // inserts group 1 followed by a literal 2. Cutting the text to nine digits keeps
            // std::stoul in range while longer runs shrink.
            for (; length > 0; --length) {
                const std::size_t number = std::stoul(
                    std::string(replacement.substr(i + 1, std::min<std::size_t>(length, 9))));
                if (length <= 9 && number < groupCount) {
                    pieces.push_back({{}, number});
                    break;
                }
            }
            if (length == 0) {
                literal("$");
                ++i;
            } else {
                i += 1 + length;
            }
        } else if (next == '{') {
            const std::size_t close = replacement.find('}', i + 2);
            const std::string_view name = close == std::string_view::npos
                                              ? std::string_view()
                                              : replacement.substr(i + 2, close - i - 2);
            // A name made up of at most nine digits is taken as a group number; other names are
            // looked up. An unclosed or empty brace leaves number unset.
            std::optional<std::size_t> number;
            if (!name.empty() && name.size() <= 9 &&
                std::all_of(name.begin(), name.end(), IsDigit)) {
                const std::size_t parsed = std::stoul(std::string(name));
                if (parsed < groupCount) number = parsed;
            } else if (!name.empty()) {
                number = GroupNumber(name);
            }
            if (number) {
                pieces.push_back({{}, number});
                i = close + 1;
            } else {
                literal("$");
                ++i;
            }
        } else {
            literal("$");
            ++i;
        }
    }
    // The lambda selects the MatchEvaluator overload below. It can hold pieces by reference
    // because all matches are replaced before that call returns.
    return Replace(input, [&](const RegexMatch& match) {
        std::string text;
        for (const ReplacementPiece& piece : pieces) {
            text += piece.Group ? match.Group(*piece.Group).Value : piece.Literal;
        }
        return text;
    });
}

// Copies the text between matches unchanged and puts the evaluator's result in place of each
// match; copied marks the end of the input already dealt with. Replacing a* by "-" in "baac" gives
// "-b--c-".
std::string Regex::Replace(std::string_view input, const MatchEvaluator& evaluator) const {
    std::string result;
    result.reserve(input.size());
    std::size_t copied = 0;
    ForEachMatch(input, [&](const Matcher& matcher) {
        result.append(input.substr(copied, matcher.Start() - copied));
        result.append(evaluator(matcher.ToMatch(input)));
        copied = std::max(matcher.End(), copied);
    });
    result.append(input.substr(copied));
    return result;
}

// Groups that took part in a match are inserted between the pieces: splitting "a,b" by (,) gives
// "a", "," and "b", while a plain comma gives only "a" and "b". Adjacent separators yield an empty
// piece, and input without a match comes back as a single piece.
std::vector<std::string> Regex::Split(std::string_view input) const {
    std::vector<std::string> pieces;
    std::size_t copied = 0;
    ForEachMatch(input, [&](const Matcher& matcher) {
        const RegexMatch match = matcher.ToMatch(input);
        pieces.emplace_back(input.substr(copied, match.Index() - copied));
        for (std::size_t group = 1; group < match.GroupCount(); ++group) {
            if (match.Group(group).Success) pieces.push_back(match.Group(group).Value);
        }
        copied = match.Index() + match.Length();
    });
    pieces.emplace_back(input.substr(copied));
    return pieces;
}

const std::string& Regex::Pattern() const {
    return compiled_->Pattern;
}

RegexOptions Regex::Options() const {
    return compiled_->Options;
}

// Groups that share a name are listed once, as they share an entry.
std::vector<std::string> Regex::GroupNames() const {
    std::vector<std::string> names;
    for (const auto& entry : *compiled_->Names) names.push_back(entry.first);
    return names;
}

std::optional<std::size_t> Regex::GroupNumber(std::string_view name) const {
    const auto found = compiled_->Names->find(name);
    if (found == compiled_->Names->end()) return std::nullopt;
    // For a name used by several groups this is the first number recorded, so "${name}" in a
    // replacement refers to that group alone.
    return found->second.front();
}

std::string Regex::Escape(std::string_view text) {
    static constexpr std::string_view Special = "\\*+?|{}[]()^$.#-";
    std::string escaped;
    escaped.reserve(text.size() * 2);
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        const char32_t c = Utf8::DecodeNext(text, position);
        // In the cases below, continue moves on to the next character of the outer loop; only the
        // default case reaches the copying at the bottom.
        switch (c) {
            case U'\t':
                escaped += "\\t";
                continue;
            case U'\n':
                escaped += "\\n";
                continue;
            case U'\r':
                escaped += "\\r";
                continue;
            case U'\f':
                escaped += "\\f";
                continue;
            case U'\v':
                // Written as a code point because \v in a PCRE2 pattern stands for any vertical
                // white space, not just this character.
                escaped += "\\x{b}";
                continue;
            case U' ':
                escaped += "\\ ";
                continue;
            // Characters that extended mode skips as white space in UTF patterns.
            case U'\u0085':
                escaped += "\\x{85}";
                continue;
            case U'\u200E':
                escaped += "\\x{200e}";
                continue;
            case U'\u200F':
                escaped += "\\x{200f}";
                continue;
            case U'\u2028':
                escaped += "\\x{2028}";
                continue;
            case U'\u2029':
                escaped += "\\x{2029}";
                continue;
            default:
                break;
        }
        // The range check must come before the cast: U+012E cut to one byte would be 0x2e, a dot,
        // and gain a wrong backslash.
        if (c < 0x80 && Special.find(static_cast<char>(c)) != std::string_view::npos) {
            escaped += '\\';
        }
        // Copies the original bytes instead of encoding c again, so multi-byte characters pass
        // through as they were.
        escaped.append(text.substr(start, position - start));
    }
    return escaped;
}

}  // namespace Velmora::Runtime
