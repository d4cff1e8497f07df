#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct UserSession;

// One message of a session, at its position within the session.
struct UserSessionMessage {
    std::int64_t UserSessionId = 0;
    std::int32_t MessageId = 0;
    std::int32_t SequenceInSession = 0;
    Ref<Models::UserSession> UserSession;
};

BOOST_DESCRIBE_STRUCT(UserSessionMessage, (),
                      (UserSessionId, MessageId, SequenceInSession, UserSession))

}  // namespace Velmora::ServerModel::Models

// None of the properties follows the key rule: a row is one message within one session.
template <>
struct Velmora::ServerModel::Modeling::DeclaredKey<
    Velmora::ServerModel::Models::UserSessionMessage> {
    using Entity = Velmora::ServerModel::Models::UserSessionMessage;
    static constexpr auto Members = std::tuple{&Entity::UserSessionId, &Entity::MessageId};
};
