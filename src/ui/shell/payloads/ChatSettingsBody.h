#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// Saves the chat settings; posted with the web defaults (camel-case names, nulls written).
struct ChatSettingsBody {
    static constexpr std::string_view ShapeName = "ChatSettingsBody";

    std::string PreferredFormat;
    std::optional<std::string> CustomFormatInstruction;  // only for the custom format

    friend bool operator==(const ChatSettingsBody&, const ChatSettingsBody&) = default;
};
BOOST_DESCRIBE_STRUCT(ChatSettingsBody, (), (PreferredFormat, CustomFormatInstruction))

}  // namespace Velmora::UI::Shared::Payloads
