#pragma once

#include <boost/describe/enum.hpp>

namespace Velmora::Shared::Models::Chat {

// Kind of an item of the streamed answer; any other value is a complete message.
enum class MessageType : int {
    Unspecified = 0,
    Event = 1,  // the server's message id, a progress phase, or the final text
    Delta = 4,  // text appended to the answer
};
BOOST_DESCRIBE_ENUM(MessageType, Unspecified, Event, Delta)

}  // namespace Velmora::Shared::Models::Chat
