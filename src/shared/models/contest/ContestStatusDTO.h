#pragma once

#include <boost/describe/class.hpp>

#include <optional>

#include "shared/models/contest/ContestEntryStatus.h"

namespace Velmora::Shared::Models::Contest {

// The user's status in a contest.
struct ContestStatusDTO {
    bool HasEntered = false;
    std::optional<ContestEntryStatus> Status;  // none without an entry
    bool IsEligible = false;
    bool IsOpen = false;
};
BOOST_DESCRIBE_STRUCT(ContestStatusDTO, (), (HasEntered, Status, IsEligible, IsOpen))

}  // namespace Velmora::Shared::Models::Contest
