/*
 * Pairs a trending question's text with its numeric id, which is 0 until a value is set.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Topic {

// One trending question.
struct TrendingTopicDTO {
    int TrendingTopicId = 0;
    std::string Question;
};
BOOST_DESCRIBE_STRUCT(TrendingTopicDTO, (), (TrendingTopicId, Question))

}  // namespace Velmora::Shared::Models::Topic
