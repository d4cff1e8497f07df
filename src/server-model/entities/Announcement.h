/*
 * Holds the date and texts of an announcement, with collections for its read marks and its
 * translations.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AnnouncementRead;
struct AnnouncementTranslation;

// One announcement.
struct Announcement {
    std::int32_t AnnouncementId = 0;
    // Separate from DateCreated and LastModified. The struct sets or updates none of the three
    // itself, so code that writes an announcement has to fill them.
    DateTime Date;
    std::optional<std::string> Title;
    std::optional<std::string> Content;
    DateTime DateCreated;
    DateTime LastModified;
    Collection<Models::AnnouncementRead> AnnouncementReads;
    Collection<Models::AnnouncementTranslation> AnnouncementTranslations;
};

BOOST_DESCRIBE_STRUCT(Announcement, (),
                      (AnnouncementId, Date, Title, Content, DateCreated, LastModified,
                       AnnouncementReads, AnnouncementTranslations))

}  // namespace Velmora::ServerModel::Models
