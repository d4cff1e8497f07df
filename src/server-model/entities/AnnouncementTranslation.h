/*
 * Ties the texts of an announcement in one language to the parent announcement.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Announcement;

// The texts of one announcement in one language.
struct AnnouncementTranslation {
    std::int32_t AnnouncementTranslationId = 0;
    // Starts at 0 and is not derived from the Announcement pointer: assigning the pointer in a
    // hand-built object leaves this value as it was.
    std::int32_t AnnouncementId = 0;
    std::optional<std::string> LanguageCode;
    std::optional<std::string> Title;
    std::optional<std::string> Content;
    DateTime DateCreated;
    Ref<Models::Announcement> Announcement;
};

BOOST_DESCRIBE_STRUCT(AnnouncementTranslation, (),
                      (AnnouncementTranslationId, AnnouncementId, LanguageCode, Title, Content,
                       DateCreated, Announcement))

}  // namespace Velmora::ServerModel::Models
