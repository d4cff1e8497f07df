#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// Engagement payload of a study-card answer shown; written with the declared names.
struct StudyCardViewPayload {
    static constexpr std::string_view ShapeName = "StudyCardViewPayload";

    static constexpr std::string_view DeckView = "deck";  // a card turned to its answer
    static constexpr std::string_view ListView = "list";  // a list entry opened the first time

    std::string View;

    friend bool operator==(const StudyCardViewPayload&, const StudyCardViewPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(StudyCardViewPayload, (), (View))

}  // namespace Velmora::UI::Shared::Payloads
