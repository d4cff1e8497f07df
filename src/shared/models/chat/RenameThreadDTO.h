#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Chat {

// Body of a thread rename.
struct RenameThreadDTO {
    int ThreadId = 0;
    std::string NewTitle;
};
BOOST_DESCRIBE_STRUCT(RenameThreadDTO, (), (ThreadId, NewTitle))

}  // namespace Velmora::Shared::Models::Chat
