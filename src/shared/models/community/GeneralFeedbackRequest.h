/*
 * Holds free-form feedback text with an optional title; an absent title stays distinct from an
 * empty one.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Community {

// Body of general feedback.
struct GeneralFeedbackRequest {
    std::optional<std::string> Title;
    std::string Body;
};
BOOST_DESCRIBE_STRUCT(GeneralFeedbackRequest, (), (Title, Body))

}  // namespace Velmora::Shared::Models::Community
