/*
 * Wraps usage events in a vector so that one request can carry several, in the order they were
 * added.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <vector>

#include "shared/models/engagement/EngagementEventDto.h"

namespace Velmora::Shared::Models::Engagement {

// Body of an engagement report.
struct TrackEngagementRequest {
    std::vector<EngagementEventDto> Events;
};
BOOST_DESCRIBE_STRUCT(TrackEngagementRequest, (), (Events))

}  // namespace Velmora::Shared::Models::Engagement
