#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Chat {

// A refinement the user can apply to an answer.
struct RefinementAction {
    std::string Type;
    std::string Label;
};
BOOST_DESCRIBE_STRUCT(RefinementAction, (), (Type, Label))

}  // namespace Velmora::Shared::Models::Chat
