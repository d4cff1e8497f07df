#pragma once

#include <boost/describe/class.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/models/chat/FeedbackType.h"
#include "shared/models/chat/MessageProgressPhase.h"
#include "shared/models/chat/MessageRole.h"
#include "shared/models/chat/MessageType.h"
#include "shared/models/chat/SearchFunctionData.h"

namespace Velmora::Shared::Models::Chat {

// One chat message, and the shape of every item of the streamed answer. Thread messages are read
// with the web JSON defaults; stream items are read with the plain defaults (exact names).
struct MessageDTO {
    MessageDTO() = default;
    MessageDTO(MessageRole role, std::string text) : Role(role), Text(std::move(text)) {}
    MessageDTO(MessageRole role, std::string text, std::vector<std::string> imageUrls)
        : Role(role), Text(std::move(text)), ImageUrls(std::move(imageUrls)) {}

    std::optional<int> MessageId;           // the server's id of the message
    std::optional<std::string> ResponseId;  // the server's id of the answer run
    MessageRole Role{};
    MessageType Type{};
    std::optional<std::string> Text;
    std::optional<std::vector<std::string>> ImageUrls;
    std::optional<Models::Chat::SearchFunctionData> SearchFunctionData;
    std::optional<Models::Chat::FeedbackType> FeedbackType;  // none: not rated
    std::optional<std::vector<MessageProgressPhase>> ProgressPhases;
    std::optional<std::map<std::string, std::string>> WorkflowAnswers;
};
BOOST_DESCRIBE_STRUCT(MessageDTO, (),
                      (MessageId, ResponseId, Role, Type, Text, ImageUrls, SearchFunctionData,
                       FeedbackType, ProgressPhases, WorkflowAnswers))

}  // namespace Velmora::Shared::Models::Chat
