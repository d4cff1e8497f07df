/*
 * Holds a message's text, moderation state and derived texts, and connects it to its thread, its
 * member and the records made for it.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;
struct CitationHistory;
struct MessageImage;
struct MessageStatistic;
struct Thread;

// One message of a thread.
struct Message {
    std::int32_t MessageId = 0;
    std::optional<std::string> AspNetUserId;
    std::int32_t ThreadId = 0;
    // The role, type and moderation status are bare integer ids without a navigation, and each
    // starts at 0 in a new object.
    std::int32_t MessageRoleId = 0;
    std::int32_t MessageTypeId = 0;
    std::optional<std::string> Text;
    std::optional<std::string> OpenAIMessageId;
    std::int32_t ModerationStatusTypeId = 0;
    // Empty in a new message. It is not coupled to ModerationStatusTypeId, so code that changes
    // the status has to set the date itself.
    std::optional<DateTime> ModeratedDate;
    DateTime DateCreated;
    std::optional<std::string> PatientHandoutText;
    std::optional<std::string> StudyText;
    std::optional<std::string> KeyTakeawaysText;
    // The V7 texts are stored beside the three fields above and do not replace them; writing one
    // leaves its counterpart unchanged.
    std::optional<std::string> PatientHandoutTextV7;
    std::optional<std::string> StudyTextV7;
    std::optional<std::string> KeyTakeawaysTextV7;
    Ref<Models::AspNetUser> AspNetUser;
    Collection<Models::CitationHistory> CitationHistories;
    Collection<Models::MessageImage> MessageImages;
    Collection<Models::MessageStatistic> MessageStatistics;
    Ref<Models::Thread> Thread;
};

BOOST_DESCRIBE_STRUCT(Message, (),
                      (MessageId, AspNetUserId, ThreadId, MessageRoleId, MessageTypeId, Text,
                       OpenAIMessageId, ModerationStatusTypeId, ModeratedDate, DateCreated,
                       PatientHandoutText, StudyText, KeyTakeawaysText, PatientHandoutTextV7,
                       StudyTextV7, KeyTakeawaysTextV7, AspNetUser, CitationHistories,
                       MessageImages, MessageStatistics, Thread))

}  // namespace Velmora::ServerModel::Models
