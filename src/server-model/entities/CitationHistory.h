/*
 * Links a message to a page of a library document, and optionally to a particular version of that
 * document.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Message;
struct Resource;
struct ResourceVersion;

// One citation that a message made into a library document.
struct CitationHistory {
    std::int32_t CitationHistoryId = 0;
    std::int32_t MessageId = 0;
    std::int32_t ResourceId = 0;
    std::int32_t PageNumber = 0;
    std::optional<std::string> Phrase;
    DateTime DateCreated;
    // Optional, while ResourceId is required. When the ResourceVersion pointer is null, this value
    // tells a citation without a version from one whose version is not loaded.
    std::optional<std::int32_t> ResourceVersionId;
    Ref<Models::Message> Message;
    Ref<Models::Resource> Resource;
    Ref<Models::ResourceVersion> ResourceVersion;
};

BOOST_DESCRIBE_STRUCT(CitationHistory, (),
                      (CitationHistoryId, MessageId, ResourceId, PageNumber, Phrase, DateCreated,
                       ResourceVersionId, Message, Resource, ResourceVersion))

}  // namespace Velmora::ServerModel::Models
