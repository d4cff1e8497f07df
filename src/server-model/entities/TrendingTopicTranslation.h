/*
 * Carries the same two texts as TrendingTopic, for the language in LanguageCode, and points back
 * to that topic by key and navigation.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct TrendingTopic;

// The texts of one trending topic in one language.
struct TrendingTopicTranslation {
    std::int32_t TrendingTopicTranslationId = 0;
    // Starts at 0 and is a separate member from the navigation below; the struct itself does not
    // copy one into the other.
    std::int32_t TrendingTopicId = 0;
    std::optional<std::string> LanguageCode;
    std::optional<std::string> Topic;
    std::optional<std::string> SampleQuestion;
    DateTime DateCreated;
    Ref<Models::TrendingTopic> TrendingTopic;
};

BOOST_DESCRIBE_STRUCT(TrendingTopicTranslation, (),
                      (TrendingTopicTranslationId, TrendingTopicId, LanguageCode, Topic,
                       SampleQuestion, DateCreated, TrendingTopic))

}  // namespace Velmora::ServerModel::Models
