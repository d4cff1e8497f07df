#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// Engagement payload of an opened citation; written with the declared names.
struct CitationOpenPayload {
    static constexpr std::string_view ShapeName = "CitationOpenPayload";

    std::optional<int> CitationNumber;  // 1 for the first source of the answer

    friend bool operator==(const CitationOpenPayload&, const CitationOpenPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(CitationOpenPayload, (), (CitationNumber))

}  // namespace Velmora::UI::Shared::Payloads
