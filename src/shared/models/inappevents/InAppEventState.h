#pragma once

#include <boost/describe.hpp>

namespace Velmora::Shared::Models::InAppEvents {

// Where an event stands for the member: running, or over (its page then thanks the member).
enum class InAppEventState : int {
    Active = 0,
    Ended = 1,
};
BOOST_DESCRIBE_ENUM(InAppEventState, Active, Ended)

}  // namespace Velmora::Shared::Models::InAppEvents
