// The study-card parser over an answer's Markdown (valid UTF-8, as the JSON reader hands it
// over). It never fails; every card it gives has a question and an answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/text/Utf8.h"
#include "ui/answers/StudyCardParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Velmora::UI::Shared::Helpers::StudyCardParser;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!Velmora::Runtime::Utf8::IsValid(text)) return 0;
    for (const auto& card : StudyCardParser::Parse(text)) {
        if (card.Question.empty() || card.Answer.empty()) std::abort();
    }
    return 0;
}
