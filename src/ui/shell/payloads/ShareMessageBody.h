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

    std::string ToString() const;
    friend bool operator==(const ShareMessageBody&, const ShareMessageBody&) = default;
};
BOOST_DESCRIBE_STRUCT(ShareMessageBody, (), (MessageId))

inline std::string ShareMessageBody::ToString() const {
    return PayloadRecord::ToString(*this);
}

}  // namespace Velmora::UI::Shared::Payloads
