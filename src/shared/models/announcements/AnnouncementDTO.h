/*
 * A plain record of one announcement, with its fields registered in Boost.Describe so that generic
 * code can walk them by name.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <string>

#include "runtime/text/DateTime.h"

namespace Velmora::Shared::Models::Announcements {

// One announcement.
struct AnnouncementDTO {
    int AnnouncementId = 0;
    Runtime::DateTime Date;
    std::string Title;
    std::string Content;
};
BOOST_DESCRIBE_STRUCT(AnnouncementDTO, (), (AnnouncementId, Date, Title, Content))

}  // namespace Velmora::Shared::Models::Announcements
