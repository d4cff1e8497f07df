#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;

// One community contribution of a member (an error report, feedback, a resource suggestion, a
// use case) with its review by staff. The reported message and the reviewer are plain values.
struct UserContribution {
    std::int32_t ContributionId = 0;
    std::optional<std::string> AspNetUserId;
    std::optional<std::string> ContributionType;
    std::optional<std::string> Title;
    std::optional<std::string> Body;
    std::optional<std::int32_t> MessageId;
    std::optional<std::string> ErrorCategory;
    std::optional<std::string> ResourceUrl;
    std::optional<std::string> ResourceTopic;
    std::optional<std::string> Status;
    std::optional<std::string> StaffNotes;
    std::optional<std::string> ReviewedByUserId;
    std::optional<DateTime> ReviewedAt;
    bool IsFeatured = false;
    DateTime DateCreated;
    DateTime LastUpdated;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(UserContribution, (),
                      (ContributionId, AspNetUserId, ContributionType, Title, Body, MessageId,
                       ErrorCategory, ResourceUrl, ResourceTopic, Status, StaffNotes,
                       ReviewedByUserId, ReviewedAt, IsFeatured, DateCreated, LastUpdated,
                       AspNetUser))

}  // namespace Velmora::ServerModel::Models
