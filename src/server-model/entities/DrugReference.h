#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

// One drug of the reference list, with the names and terms under which it is found. A new entry
// is active; the column has no database default, so a row inserted without it is not.
struct DrugReference {
    std::int32_t DrugReferenceId = 0;
    std::optional<std::string> BrandName;
    std::optional<std::string> Manufacturer;
    std::optional<std::string> GenericName;
    std::optional<std::string> ActiveIngredients;
    std::optional<std::string> SearchTerms;
    std::optional<std::string> Aliases;
    std::optional<std::string> PharmClass;
    std::optional<std::string> Description;
    bool IsActive = true;
    DateTime DateCreated;
    std::optional<DateTime> DateModified;
};

BOOST_DESCRIBE_STRUCT(DrugReference, (),
                      (DrugReferenceId, BrandName, Manufacturer, GenericName, ActiveIngredients,
                       SearchTerms, Aliases, PharmClass, Description, IsActive, DateCreated,
                       DateModified))

}  // namespace Velmora::ServerModel::Models
