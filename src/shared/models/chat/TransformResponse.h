#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Chat {

// Answer of an answer transform.
struct TransformResponse {
    std::string Mode;
    std::string Text;     // the transformed answer
    bool Cached = false;  // answered from the server cache
};
BOOST_DESCRIBE_STRUCT(TransformResponse, (), (Mode, Text, Cached))

}  // namespace Velmora::Shared::Models::Chat
