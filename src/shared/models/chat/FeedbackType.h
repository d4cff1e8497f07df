#pragma once

#include <boost/describe/enum.hpp>

namespace Velmora::Shared::Models::Chat {

// The user's rating of an answer. The names of the negative kinds also serve as error categories
// of the error report.
enum class FeedbackType : int {
    NoFeedback = 0,  // no feedback
    Positive = 1,
    Inaccurate = -2,
    Incomplete = -3,
    Irrelevant = -4,
    Outdated = -5,
    Other = -6,
};
BOOST_DESCRIBE_ENUM(FeedbackType, NoFeedback, Positive, Inaccurate, Incomplete, Irrelevant,
                    Outdated, Other)

}  // namespace Velmora::Shared::Models::Chat
