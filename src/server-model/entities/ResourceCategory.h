#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct ResourceCategoryRelationship;

// One category of the library. Its key is numbered by the writer.
struct ResourceCategory {
    std::int32_t ResourceCategoryId = 0;
    std::optional<std::string> Category;
    std::int32_t Order = 0;
    Collection<Models::ResourceCategoryRelationship> ResourceCategoryRelationships;
};

BOOST_DESCRIBE_STRUCT(ResourceCategory, (),
                      (ResourceCategoryId, Category, Order, ResourceCategoryRelationships))

}  // namespace Velmora::ServerModel::Models
