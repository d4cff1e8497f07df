/*
 * Keeps token counts, answer flags and client details in a record apart from the message, linked
 * by MessageId and the Message navigation.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Message;

// The usage and client record of a message.
struct MessageStatistic {
    std::int32_t MessageStatisticId = 0;
    std::int32_t MessageId = 0;
    std::optional<std::int64_t> InputTokens;
    std::optional<std::int64_t> OutputTokens;
    std::optional<std::string> Model;
    // A plain value: no navigation goes with it here.
    std::optional<std::int32_t> UserSentimentTypeId;
    // Has three states: empty, false and true. Testing the optional itself asks only whether a
    // value is present, so one that holds false still passes; compare the contained value instead.
    std::optional<bool> IsUnanswerable;
    std::optional<bool> HasNoCitations;
    std::optional<std::string> Language;
    std::optional<std::string> ClientAppVersion;
    std::optional<std::string> ClientAppBuild;
    std::optional<std::string> Platform;
    std::optional<std::string> ChatApiVersion;
    Ref<Models::Message> Message;
};

BOOST_DESCRIBE_STRUCT(MessageStatistic, (),
                      (MessageStatisticId, MessageId, InputTokens, OutputTokens, Model,
                       UserSentimentTypeId, IsUnanswerable, HasNoCitations, Language,
                       ClientAppVersion, ClientAppBuild, Platform, ChatApiVersion, Message))

}  // namespace Velmora::ServerModel::Models
