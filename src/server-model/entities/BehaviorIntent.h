/*
 * Defines an intent that message classifications can refer to, with fields that let it be retired
 * while its row stays.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct MessageBehaviorClassification;

// An intent of the behaviour taxonomy that a message can be assigned.
struct BehaviorIntent {
    std::int32_t BehaviorIntentId = 0;
    std::optional<std::string> IntentKey;
    std::optional<std::string> DisplayName;
    std::optional<std::string> Description;
    // Independent of DateDeactivated: clearing this flag does not fill in the time, so code that
    // retires an intent has to write both.
    bool IsActive = true;
    DateTime DateCreated;
    std::optional<DateTime> DateDeactivated;
    Collection<Models::MessageBehaviorClassification> MessageBehaviorClassifications;
};

BOOST_DESCRIBE_STRUCT(BehaviorIntent, (),
                      (BehaviorIntentId, IntentKey, DisplayName, Description, IsActive, DateCreated,
                       DateDeactivated, MessageBehaviorClassifications))

}  // namespace Velmora::ServerModel::Models
