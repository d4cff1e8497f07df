/*
 * Renders log messages by rewriting a named-hole template into an fmt format string and passing
 * that to fmt with the arguments. Names are dropped, so holes take arguments by position.
 */
#include <fmt/format.h>

#include "runtime/logging/ILogger.h"

namespace Velmora::Runtime {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// `{Name,-8:.2f}` -> `{:<8.2f}`: the name goes, alignment and format options stay.
void AppendHole(std::string& out, std::string_view hole) {
    // The colon is found first, so a comma inside the format options is not taken for an
    // alignment.
    std::size_t colon = hole.find(':');
    std::string_view head = hole.substr(0, colon);
    std::string_view options = colon == std::string_view::npos ? "" : hole.substr(colon + 1);
    std::size_t comma = head.find(',');
    std::string_view alignment =
        comma == std::string_view::npos ? "" : Trim(head.substr(comma + 1));

    out += '{';
    if (!alignment.empty() || !options.empty()) out += ':';
    if (!alignment.empty()) {
        bool left = alignment.front() == '-';
        // fmt aligns strings to the left by default, so a positive width needs an explicit sign:
        // {Name,8} becomes {:>8}.
        out += left ? '<' : '>';
        out += left ? alignment.substr(1) : alignment;
    }
    out += options;
    out += '}';
}

// Rewrites a message template into an fmt format string of positional holes. Braces that do
// not form a hole are kept as literal text.
std::string ToFormatString(std::string_view messageTemplate) {
    std::string out;
    out.reserve(messageTemplate.size() + 8);
    for (std::size_t i = 0; i < messageTemplate.size(); ++i) {
        char c = messageTemplate[i];
        bool doubled = i + 1 < messageTemplate.size() && messageTemplate[i + 1] == c;
        if (c == '{' && !doubled) {
            std::size_t close = messageTemplate.find('}', i);
            if (close != std::string_view::npos) {
                AppendHole(out, messageTemplate.substr(i + 1, close - i - 1));
                i = close;
                continue;
            }
        }
        if (c == '{' || c == '}') {
            // fmt reads a doubled brace as one literal brace, so a lone one is doubled and a pair
            // is kept: "50}" becomes "50}}".
            out += c;
            out += c;
            if (doubled) ++i;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string FormatLogMessage(std::string_view messageTemplate, fmt::format_args arguments) {
    try {
        return fmt::vformat(ToFormatString(messageTemplate), arguments);
    } catch (const fmt::format_error& e) {
        // Reached when a hole has no argument or its options do not suit the type. The template
        // goes in as an argument, so its own braces are not parsed again.
        return fmt::format("{} [log arguments do not fit the template: {}]", messageTemplate,
                           e.what());
    }
}

}  // namespace Velmora::Runtime
