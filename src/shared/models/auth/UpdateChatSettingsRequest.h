#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Auth {

// A chat-settings body; nothing in the client sends it.
struct UpdateChatSettingsRequest {
    std::optional<std::string> PreferredLanguage;
    std::optional<std::string> PreferredFormat;
    std::optional<std::string> CustomFormatInstruction;
};
BOOST_DESCRIBE_STRUCT(UpdateChatSettingsRequest, (),
                      (PreferredLanguage, PreferredFormat, CustomFormatInstruction))

}  // namespace Velmora::Shared::Models::Auth
