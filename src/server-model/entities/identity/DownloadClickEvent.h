#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Identity {

using Models::DateTime;

// One click of a member on an application download link, for one platform.
struct DownloadClickEvent {
    std::int32_t Id = 0;
    std::optional<std::string> UserId;
    std::optional<std::string> Platform;
    DateTime ClickedAt;
};

BOOST_DESCRIBE_STRUCT(DownloadClickEvent, (), (Id, UserId, Platform, ClickedAt))

}  // namespace Velmora::ServerModel::Identity
