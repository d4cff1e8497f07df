/*
 * Reports how a contest entry went, pairing the status with eligibility flags and newly earned
 * badges.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <vector>

#include "shared/models/contest/ContestEntryStatus.h"
#include "shared/models/gamification/BadgeEarnedResult.h"

namespace Velmora::Shared::Models::Contest {

// Answer of the contest entry.
struct ContestEntryResultDTO {
    std::string ContestKey;
    // The empty braces zero the enum, which makes NotEntered (0) the starting status rather than
    // an indeterminate value.
    ContestEntryStatus Status{};
    bool IsEligible = false;
    bool AlreadyEntered = false;
    std::vector<Gamification::BadgeEarnedResult> NewBadges;
};
BOOST_DESCRIBE_STRUCT(ContestEntryResultDTO, (),
                      (ContestKey, Status, IsEligible, AlreadyEntered, NewBadges))

}  // namespace Velmora::Shared::Models::Contest
