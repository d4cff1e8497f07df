// The chat's reader of streamed answer items, fed as the page feeds it: each input line is one
// item given to OnStreamUpdate of a chat that is streaming an answer, as the page's stream
// reader passes on every line that is JSON (other lines are left out here, as the page fails the
// stream on them). The last input byte's low bit ends the stream as
// complete or failed. No item may fault the callback (the page would stop delivering and the
// chat would stay locked), and the chat must leave the streaming state when the stream ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/text/Utf8.h"
#include "ui/chat/ChatFixture.h"

namespace {

using Velmora::UI::Chat::Chat;

class StreamingChat : public Velmora::UI::Chat::Testing::ChatFixture {
public:
    StreamingChat() {
        SetUp();
        SignIn();
        chat_ = RenderChat();
    }
    // Ends the held stream calls while the chat still exists, as the tests do.
    ~StreamingChat() override { TearDown(); }
    void TestBody() override {}

    void Answer(std::string_view lines, bool complete) {
        if (++answers_ % kAnswersPerConversation == 0) Run(chat_->ResetConversationAsync());
        Send(chat_, "question");
        const auto stream = LatestStream();
        while (!lines.empty()) {
            const auto end = lines.find('\n');
            const std::string line(lines.substr(0, end));
            boost::system::error_code error;
            boost::json::parse(line, error);
            if (!error) Update(stream, line);
            lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
        }
        if (complete) {
            Run(js->InvokeCallbackAsync(stream.second, "OnStreamComplete", 7, std::optional<int>(),
                                        stream.first));
        } else {
            Run(js->InvokeCallbackAsync(stream.second, "OnStreamFailed", stream.first,
                                        "malformed"));
        }
        page->RunUntilIdle();
        if (hub->IsChatStreaming) std::abort();
    }

private:
    // The conversation is started afresh now and then so that it does not grow without end.
    static constexpr int kAnswersPerConversation = 32;
    std::shared_ptr<Chat> chat_;
    int answers_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static StreamingChat chat;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!Velmora::Runtime::Utf8::IsValid(input)) return 0;
    chat.Answer(input, size == 0 || (data[size - 1] & 1) == 0);
    return 0;
}
