#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Announcement;
struct AspNetUser;

// The mark that one member has read one announcement. The key keeps the
// stored spelling AnnouncmentReadId.
struct AnnouncementRead {
    std::int32_t AnnouncmentReadId = 0;
    std::int32_t AnnouncementId = 0;
    std::optional<std::string> AspNetUserId;
    DateTime DateCreated;
    Ref<Models::Announcement> Announcement;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(AnnouncementRead, (),
                      (AnnouncmentReadId, AnnouncementId, AspNetUserId, DateCreated, Announcement,
                       AspNetUser))

}  // namespace Velmora::ServerModel::Models
