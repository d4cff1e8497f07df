/*
 * Pairs a topic and its question with a collection of translations, while keeping a text of its
 * own in Topic and SampleQuestion.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct TrendingTopicTranslation;

// A topic with a sample question that a member can ask.
struct TrendingTopic {
    std::int32_t TrendingTopicId = 0;
    std::optional<std::string> Topic;
    std::optional<std::string> SampleQuestion;
    // Starts off, so code that creates a topic must set it for the topic to be active.
    bool IsActive = false;
    DateTime DateCreated;
    std::optional<DateTime> DateDeactivated;
    Collection<Models::TrendingTopicTranslation> TrendingTopicTranslations;
};

BOOST_DESCRIBE_STRUCT(TrendingTopic, (),
                      (TrendingTopicId, Topic, SampleQuestion, IsActive, DateCreated,
                       DateDeactivated, TrendingTopicTranslations))

}  // namespace Velmora::ServerModel::Models
