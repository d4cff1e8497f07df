#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// Engagement payload of a study-card grade; written with the declared names.
struct StudyCardGradePayload {
    static constexpr std::string_view ShapeName = "StudyCardGradePayload";

    int Card = 0;             // index in the deck's card list, from 0
    bool ReviewPass = false;  // graded during a review pass

    friend bool operator==(const StudyCardGradePayload&, const StudyCardGradePayload&) = default;
};
BOOST_DESCRIBE_STRUCT(StudyCardGradePayload, (), (Card, ReviewPass))

}  // namespace Velmora::UI::Shared::Payloads
