#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <vector>

namespace Velmora::Shared::Models::InAppEvents {

// One card of an event page.
struct WayToUseCard {
    std::string Icon;
    std::string Title;
    std::string Body;
    std::vector<std::string> SampleQuestions;
};
BOOST_DESCRIBE_STRUCT(WayToUseCard, (), (Icon, Title, Body, SampleQuestions))

}  // namespace Velmora::Shared::Models::InAppEvents
