#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Identity {

using Models::DateTime;

// The content of an event page for one event key and one locale, as JSON text. The empty locale
// is a locale of its own.
struct InAppEventContent {
    std::int32_t Id = 0;
    std::optional<std::string> EventKey = "";
    std::optional<std::string> Locale = "";
    std::optional<std::string> ContentJson = "";
    DateTime UpdatedUtc;
    std::optional<std::string> UpdatedBy;
};

BOOST_DESCRIBE_STRUCT(InAppEventContent, (),
                      (Id, EventKey, Locale, ContentJson, UpdatedUtc, UpdatedBy))

}  // namespace Velmora::ServerModel::Identity
