#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "runtime/text/DateTime.h"

namespace Velmora::Shared::Models::Chat {

// One row of the thread history.
struct ThreadHistoryDTO {
    int ThreadId = 0;
    std::string Title;
    Runtime::DateTime LastUpdated;
    std::optional<std::string> MatchSnippet;  // the matching excerpt of a search
    std::optional<std::string> MatchSource;   // where the match was found
};
BOOST_DESCRIBE_STRUCT(ThreadHistoryDTO, (),
                      (ThreadId, Title, LastUpdated, MatchSnippet, MatchSource))

}  // namespace Velmora::Shared::Models::Chat
