#include "ui/answers/StreamCleanup.h"

#include <array>

#include "runtime/text/Regex.h"
#include "runtime/text/RegexMatchTimeoutException.h"
#include "ui/answers/PatternLimits.h"

namespace Velmora::UI::Shared::Components::Chat {

using Runtime::Regex;
using Runtime::RegexOptions;

namespace {

constexpr RegexOptions CleanupOptions = RegexOptions::IgnoreCase | RegexOptions::DotAll;

// Every pattern ends at the end of the text (\z), so a match is always a suffix.
const std::array<Regex, 4>& Passes() {
    static const std::array<Regex, 4> passes{
        // 1: a citation opened but not yet closed.
        Regex(R"(<(citation|cite|ref|reference|source)\b[^>]*>(?:(?!</\1\s*>).)*\z)",
              CleanupOptions, PatternLimits::ServerText),
        // 2: a tag whose '>' has not arrived.
        Regex(R"(<[a-z/][^<>]*\z)", CleanupOptions, PatternLimits::ServerText),
        // 3: a workflow block whose closing fence has not arrived.
        Regex(R"((?:^|(?<=\n))```workflow(?:(?!\n```).)*\z)", CleanupOptions,
              PatternLimits::ServerText),
        // 4: a drug mention opened but not yet closed.
        Regex(R"(<drug\b[^>]*>(?:(?!</drug\s*>).)*\z)", CleanupOptions, PatternLimits::ServerText),
    };
    return passes;
}

}  // namespace

std::size_t StreamCleanup::CleanLength(std::string_view text, std::size_t searchFrom) {
    std::size_t length = text.size();
    try {
        for (const Regex& pass : Passes()) {
            if (searchFrom > length) break;
            const auto match = pass.Match(text.substr(0, length), searchFrom);
            if (match.Success()) length = match.Index();
        }
    } catch (const Runtime::RegexMatchTimeoutException&) {
        return text.size();
    }
    return length;
}

std::string StreamCleanup::Clean(std::string_view text) {
    return std::string(text.substr(0, CleanLength(text)));
}

std::string StreamCleanup::StripFigureTags(std::string_view text) {
    if (text.empty()) return std::string(text);
    static const Regex figure(
        R"(<figure-ref\b[^>]*>)",
        RegexOptions::IgnoreCase | RegexOptions::Compiled | RegexOptions::DotAll,
        PatternLimits::ServerText);
    try {
        return figure.Replace(text, "");
    } catch (const Runtime::RegexMatchTimeoutException&) {
        return std::string(text);
    }
}

bool StreamCleanup::IsCleanedElementName(std::string_view name) {
    return name == "citation" || name == "cite" || name == "ref" || name == "reference" ||
           name == "source" || name == "drug";
}

}  // namespace Velmora::UI::Shared::Components::Chat
