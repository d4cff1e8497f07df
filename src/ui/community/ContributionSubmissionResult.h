#pragma once

#include <boost/describe.hpp>

#include <optional>
#include <vector>

#include "shared/models/gamification/BadgeEarnedResult.h"

namespace Velmora::UI::Shared::Components::Community {

// The server's answer to a contribution: its id (not used here) and the badges it earned.
struct ContributionSubmissionResult {
    int ContributionId = 0;
    std::optional<std::vector<Velmora::Shared::Models::Gamification::BadgeEarnedResult>> NewBadges;
};
BOOST_DESCRIBE_STRUCT(ContributionSubmissionResult, (), (ContributionId, NewBadges))

}  // namespace Velmora::UI::Shared::Components::Community
