#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// Asks for a share link of one answer; posted with the web defaults.
struct ShareMessageBody {
    static constexpr std::string_view ShapeName = "ShareMessageBody";

    std::optional<int> MessageId;

    friend bool operator==(const ShareMessageBody&, const ShareMessageBody&) = default;
};
BOOST_DESCRIBE_STRUCT(ShareMessageBody, (), (MessageId))

}  // namespace Velmora::UI::Shared::Payloads
