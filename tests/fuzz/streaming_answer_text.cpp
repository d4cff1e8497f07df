// The cleaned text of an answer streamed in deltas: after every delta, what the message item
// shows (the committed part and the tail) must be the four clean-ups of the whole text so far.
// The first byte chooses the delta lengths; the rest is the answer (valid UTF-8, as the JSON
// reader gives it), cut into deltas anywhere, inside a character too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/text/Utf8.h"
#include "ui/answers/StreamCleanup.h"
#include "ui/answers/StreamingAnswerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Velmora::UI::Shared::Components::Chat;
    if (size < 1) return 0;
    const unsigned seed = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!Velmora::Runtime::Utf8::IsValid(text)) return 0;
    StreamingAnswerText streaming;
    std::size_t end = 0;
    for (unsigned step = seed; end < text.size(); step = step * 33 + 7) {
        end = std::min(text.size(), end + 1 + step % 7);
        const std::string_view shown = std::string_view(text).substr(0, end);
        streaming.Update(shown);
        if (std::string(streaming.Committed().View()) + streaming.Tail() !=
            StreamCleanup::Clean(shown))
            std::abort();
    }
    return 0;
}
