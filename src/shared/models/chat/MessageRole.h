#pragma once

#include <boost/describe/enum.hpp>

namespace Velmora::Shared::Models::Chat {

// Who or what a chat message is.
enum class MessageRole : int {
    Unspecified = 0,
    Placeholder = 1,  // shown while a thread loads
    Assistant = 2,    // an answer, also the answer in progress
    User = 3,
    RefinementAction = 5,  // shown as an icon chip with its text
};
BOOST_DESCRIBE_ENUM(MessageRole, Unspecified, Placeholder, Assistant, User, RefinementAction)

}  // namespace Velmora::Shared::Models::Chat
