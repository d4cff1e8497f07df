#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// Engagement payload of an answer-mode change; written with the declared names.
struct AnswerModeChangePayload {
    static constexpr std::string_view ShapeName = "AnswerModeChangePayload";

    std::string From;  // the answer mode shown so far
    std::string To;    // the answer mode chosen

    friend bool operator==(const AnswerModeChangePayload&,
                           const AnswerModeChangePayload&) = default;
};
BOOST_DESCRIBE_STRUCT(AnswerModeChangePayload, (), (From, To))

}  // namespace Velmora::UI::Shared::Payloads
