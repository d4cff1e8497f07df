#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Chat {

// One progress phase kept on a finished answer.
struct MessageProgressPhase {
    std::string Phase;
    std::optional<std::string> PayloadJson;  // a JSON document held as text
};
BOOST_DESCRIBE_STRUCT(MessageProgressPhase, (), (Phase, PayloadJson))

}  // namespace Velmora::Shared::Models::Chat
