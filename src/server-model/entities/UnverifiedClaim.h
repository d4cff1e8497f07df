#pragma once

#include "server-model/ModelNames.h"
#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

// A statement of an answer whose cited reference did not verify it, queued for staff review.
// The message and the member are named by their key values only.
struct UnverifiedClaim {
    std::int32_t UnverifiedClaimId = 0;
    std::optional<std::int32_t> MessageId;
    std::optional<std::string> AspNetUserId;
    std::optional<std::string> ClaimText;
    std::optional<std::string> CitedRef;
    std::optional<std::string> VerificationReason =
        std::string(Names::Values::InitialVerificationReason);
    std::optional<std::string> Status = std::string(Names::Values::InitialReviewStatus);
    DateTime DateCreated;
};

BOOST_DESCRIBE_STRUCT(UnverifiedClaim, (),
                      (UnverifiedClaimId, MessageId, AspNetUserId, ClaimText, CitedRef,
                       VerificationReason, Status, DateCreated))

}  // namespace Velmora::ServerModel::Models
