/*
 * Builds the chat-send body from a message and turns it into JSON. The two steps depend on each
 * other: ForMessage replaces empty collections with null, and ToJson then leaves null members out.
 */
#include "ui/shell/payloads/ChatSendBody.h"

#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonSerializer.h"

namespace Velmora::UI::Shared::Payloads {

namespace {

template <class T>
std::optional<T> NullWhenEmpty(const std::optional<T>& collection) {
    // The presence test comes first because looking inside an empty optional is undefined.
    if (!collection || collection->empty()) return std::nullopt;
    return collection;
}

}  // namespace

ChatSendBody ChatSendBody::ForMessage(const Velmora::Shared::Models::Chat::MessageDTO& message) {
    return ChatSendBody{message.Text, NullWhenEmpty(message.ImageUrls),
                        NullWhenEmpty(message.WorkflowAnswers)};
}

std::string ChatSendBody::ToJson() const {
    static const Runtime::JsonOptions options{.OmitNulls = true};
    return Runtime::JsonSerializer::Serialize(*this, options);
}

}  // namespace Velmora::UI::Shared::Payloads
