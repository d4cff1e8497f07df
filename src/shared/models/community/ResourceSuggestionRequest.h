/*
 * Holds a suggested resource as plain text fields; only the address can be absent, the others
 * default to empty strings.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Community {

// Body of a resource suggestion.
struct ResourceSuggestionRequest {
    std::string Title;
    std::string Topic;
    std::optional<std::string> ResourceUrl;
    std::string Body;
};
BOOST_DESCRIBE_STRUCT(ResourceSuggestionRequest, (), (Title, Topic, ResourceUrl, Body))

}  // namespace Velmora::Shared::Models::Community
