#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Chat {

// One annotated point of a figure, placed in percent of the figure's width and height.
struct FigureCallout {
    double XPct = 0.0;
    double YPct = 0.0;
    std::string Label;
    std::string Explanation;
};
BOOST_DESCRIBE_STRUCT(FigureCallout, (), (XPct, YPct, Label, Explanation))

}  // namespace Velmora::Shared::Models::Chat
