#pragma once

#include <boost/describe/enum.hpp>

namespace Velmora::Shared::Models::Contest {

// Status of a contest entry, as the server reports it.
enum class ContestEntryStatus : int {
    NotEntered = 0,  // no entry
    Entered = 1,
    AlreadyEntered = 2,
    NotEligible = 3,
    Closed = 4,
};
BOOST_DESCRIBE_ENUM(ContestEntryStatus, NotEntered, Entered, AlreadyEntered, NotEligible, Closed)

}  // namespace Velmora::Shared::Models::Contest
