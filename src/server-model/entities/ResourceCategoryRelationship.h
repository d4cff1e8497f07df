#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Resource;
struct ResourceCategory;

// Places one resource in one category, at a position within it. Nothing keeps a resource from
// being placed in the same category twice.
struct ResourceCategoryRelationship {
    std::int32_t ResourceCategoryRelationshipId = 0;
    std::int32_t ResourceId = 0;
    std::int32_t ResourceCategoryId = 0;
    std::int32_t ResourceCategoryOrder = 0;
    Ref<Models::Resource> Resource;
    Ref<Models::ResourceCategory> ResourceCategory;
};

BOOST_DESCRIBE_STRUCT(ResourceCategoryRelationship, (),
                      (ResourceCategoryRelationshipId, ResourceId, ResourceCategoryId,
                       ResourceCategoryOrder, Resource, ResourceCategory))

}  // namespace Velmora::ServerModel::Models
