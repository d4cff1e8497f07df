/*
 * Joins a member to an agreement with the date of acceptance.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Agreement;
struct AspNetUser;

// One member's acceptance of one agreement.
struct UserAgreement {
    std::int32_t UserAgreementId = 0;
    std::int32_t AgreementId = 0;
    // The key and navigation are called UserId and User here, not AspNetUserId and AspNetUser, so
    // code that goes by member names must allow for it.
    std::optional<std::string> UserId;
    DateTime DateAgreed;
    Ref<Models::Agreement> Agreement;
    Ref<Models::AspNetUser> User;
};

BOOST_DESCRIBE_STRUCT(UserAgreement, (),
                      (UserAgreementId, AgreementId, UserId, DateAgreed, Agreement, User))

}  // namespace Velmora::ServerModel::Models
