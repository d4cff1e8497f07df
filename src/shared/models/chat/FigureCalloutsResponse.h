/*
 * Groups a figure's id with its list of callouts and describes the fields to Boost.Describe; a
 * fresh object has no callouts.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <vector>

#include "shared/models/chat/FigureCallout.h"

namespace Velmora::Shared::Models::Chat {

// The callouts of a figure.
struct FigureCalloutsResponse {
    int FigureId = 0;
    std::vector<FigureCallout> Callouts;
    bool Cached = false;
};
BOOST_DESCRIBE_STRUCT(FigureCalloutsResponse, (), (FigureId, Callouts, Cached))

}  // namespace Velmora::Shared::Models::Chat
