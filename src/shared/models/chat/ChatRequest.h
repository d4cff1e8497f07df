#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Velmora::Shared::Models::Chat {

// A chat body with text and image addresses; the chat sends its own body instead.
struct ChatRequest {
    std::optional<std::string> Text;
    std::optional<std::vector<std::string>> ImageUrls;
};
BOOST_DESCRIBE_STRUCT(ChatRequest, (), (Text, ImageUrls))

}  // namespace Velmora::Shared::Models::Chat
