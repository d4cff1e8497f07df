#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

// One medical device of the reference list. A new entry is active; the column has no database
// default.
struct DeviceReference {
    std::int32_t DeviceReferenceId = 0;
    std::optional<std::string> BrandName;
    std::optional<std::string> Manufacturer;
    std::optional<std::string> TherapyName;
    std::optional<std::string> TherapySearchTerms;
    std::optional<std::string> Aliases;
    std::optional<std::string> Description;
    bool IsActive = true;
    DateTime DateCreated;
    std::optional<DateTime> DateModified;
};

BOOST_DESCRIBE_STRUCT(DeviceReference, (),
                      (DeviceReferenceId, BrandName, Manufacturer, TherapyName, TherapySearchTerms,
                       Aliases, Description, IsActive, DateCreated, DateModified))

}  // namespace Velmora::ServerModel::Models
