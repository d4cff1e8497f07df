/*
 * Ties a numbered file to its resource and to the citations made of it. VersionNumber is a
 * separate value from the key ResourceVersionId.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct CitationHistory;
struct Resource;

// One stored file version of a resource.
struct ResourceVersion {
    std::int32_t ResourceVersionId = 0;
    std::int32_t ResourceId = 0;
    std::int32_t VersionNumber = 0;
    std::optional<std::string> FileName;
    DateTime DateCreated;
    std::optional<std::string> VersionNotes;
    Collection<Models::CitationHistory> CitationHistories;
    Ref<Models::Resource> Resource;
    // Resource pairs with the ResourceVersions collection over there, which leaves this collection
    // as the counterpart of CurrentResourceVersion.
    Collection<Models::Resource> Resources;
};

BOOST_DESCRIBE_STRUCT(ResourceVersion, (),
                      (ResourceVersionId, ResourceId, VersionNumber, FileName, DateCreated,
                       VersionNotes, CitationHistories, Resource, Resources))

}  // namespace Velmora::ServerModel::Models
