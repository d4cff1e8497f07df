// The citation-tag rewriting of an answer's text (the server's Markdown, so valid UTF-8 once the
// JSON reader has it). Only a regex resource limit may be reported, as a time-out; rewriting
// twice must give what rewriting once gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/text/RegexMatchTimeoutException.h"
#include "runtime/text/Utf8.h"
#include "ui/answers/CitationHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Velmora::UI::Shared::Helpers::CitationHelper;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!Velmora::Runtime::Utf8::IsValid(text)) return 0;
    try {
        const std::string fixed = CitationHelper::FixCitationTags(text);
        if (CitationHelper::FixCitationTags(fixed) != fixed) std::abort();
        CitationHelper::NormalizeQuoteThenTagCitations(std::optional<std::string>(text));
        CitationHelper::NormalizeQuoteThenTagCitations(std::optional<std::string>(fixed));
    } catch (const Velmora::Runtime::RegexMatchTimeoutException&) {
    }
    return 0;
}
