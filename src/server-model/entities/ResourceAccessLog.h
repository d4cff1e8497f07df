/*
 * Links a member to a document that was opened, with one navigation for either side.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;
struct Resource;

// One opening of a library document by a member.
struct ResourceAccessLog {
    std::int32_t ResourceAccessLogId = 0;
    std::int32_t ResourceId = 0;
    std::optional<std::string> AspNetUserId;
    std::optional<std::string> Origin;
    // Empty when no starting page is recorded, so check it before reading the number.
    std::optional<std::int32_t> StartingPageNumber;
    DateTime DateCreated;
    // Models:: names the type here, because the member of the same name would otherwise clash with
    // it.
    Ref<Models::AspNetUser> AspNetUser;
    Ref<Models::Resource> Resource;
};

BOOST_DESCRIBE_STRUCT(ResourceAccessLog, (),
                      (ResourceAccessLogId, ResourceId, AspNetUserId, Origin, StartingPageNumber,
                       DateCreated, AspNetUser, Resource))

}  // namespace Velmora::ServerModel::Models
