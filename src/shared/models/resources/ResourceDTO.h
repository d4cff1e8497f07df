#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "runtime/text/DateTime.h"

namespace Velmora::Shared::Models::Resources {

// One document of the resource library.
struct ResourceDTO {
    int ResourceId = 0;
    std::string Title;
    std::optional<std::string> Description;
    std::string CoverImageUrl;
    std::string Category;
    int Order = 0;  // position within the library
    bool IsNew = false;
    std::optional<int> CurrentResourceVersionId;
    int VersionNumber = 0;
    std::optional<Runtime::DateTime> VersionDate;
    std::optional<std::string> ExternalUrl;  // set when the resource lives outside the library
};
BOOST_DESCRIBE_STRUCT(ResourceDTO, (),
                      (ResourceId, Title, Description, CoverImageUrl, Category, Order, IsNew,
                       CurrentResourceVersionId, VersionNumber, VersionDate, ExternalUrl))

}  // namespace Velmora::Shared::Models::Resources
