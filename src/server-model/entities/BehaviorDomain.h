#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct MessageBehaviorClassification;

// A domain of the behaviour taxonomy to which a message can be assigned. A retired domain keeps
// its row with IsActive false and the time in DateDeactivated.
struct BehaviorDomain {
    std::int32_t BehaviorDomainId = 0;
    std::optional<std::string> DomainKey;
    std::optional<std::string> DisplayName;
    std::optional<std::string> Description;
    bool IsActive = true;
    DateTime DateCreated;
    std::optional<DateTime> DateDeactivated;
    Collection<Models::MessageBehaviorClassification> MessageBehaviorClassifications;
};

BOOST_DESCRIBE_STRUCT(BehaviorDomain, (),
                      (BehaviorDomainId, DomainKey, DisplayName, Description, IsActive, DateCreated,
                       DateDeactivated, MessageBehaviorClassifications))

}  // namespace Velmora::ServerModel::Models
