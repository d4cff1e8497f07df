#pragma once

#include <boost/describe/class.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/models/chat/MessageDTO.h"
#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// The question the page script posts to the chat-send path. Written with the names as declared
// and without null members: a message without images or workflow answers sends only its text.
struct ChatSendBody {
    static constexpr std::string_view ShapeName = "ChatSendBody";

    std::optional<std::string> text;
    std::optional<std::vector<std::string>> imageUrls;  // null unless there is at least one
    std::optional<std::map<std::string, std::string>> workflowAnswers;  // likewise

    // The body of a user message; empty image lists and answer maps become null.
    static ChatSendBody ForMessage(const Velmora::Shared::Models::Chat::MessageDTO& message);
    std::string ToJson() const;

    friend bool operator==(const ChatSendBody&, const ChatSendBody&) = default;
};
BOOST_DESCRIBE_STRUCT(ChatSendBody, (), (text, imageUrls, workflowAnswers))

}  // namespace Velmora::UI::Shared::Payloads
