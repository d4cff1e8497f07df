#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Chat {

// The search step an answer made.
struct SearchFunctionData {
    std::optional<std::string> SearchPhrase;
    std::optional<std::string> FilenameFilter;
};
BOOST_DESCRIBE_STRUCT(SearchFunctionData, (), (SearchPhrase, FilenameFilter))

}  // namespace Velmora::Shared::Models::Chat
