/*
 * Describes a library document together with its versions, categories, citations and access
 * records. Two links lead to ResourceVersion: the collection of versions, and the single one
 * chosen as current.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct CitationHistory;
struct ResourceAccessLog;
struct ResourceCategoryRelationship;
struct ResourceVersion;

// One document of the library. Four scalar properties follow the navigations.
struct Resource {
    std::int32_t ResourceId = 0;
    std::optional<std::string> Title;
    std::optional<std::string> FileName;
    std::optional<std::string> Description;
    std::optional<std::string> CoverImageUrl;
    bool IsActive = false;
    bool IsNew = false;
    DateTime DateCreated;
    // Optional because the two types refer to each other. Resource 5 can be stored with this
    // empty, then version 9 with ResourceId 5, and only then is this set to 9.
    std::optional<std::int32_t> CurrentResourceVersionId;
    Collection<Models::CitationHistory> CitationHistories;
    Ref<Models::ResourceVersion> CurrentResourceVersion;
    Collection<Models::ResourceAccessLog> ResourceAccessLogs;
    Collection<Models::ResourceCategoryRelationship> ResourceCategoryRelationships;
    Collection<Models::ResourceVersion> ResourceVersions;
    std::int32_t Priority = 0;
    std::optional<DateTime> PublishDate;
    std::optional<std::string> ExternalUrl;
    bool IncludeInResourceLibrary = false;
};

// Boost.Describe yields members in the order of this list, which repeats the declaration order,
// with the last four scalars after the navigations.
BOOST_DESCRIBE_STRUCT(Resource, (),
                      (ResourceId, Title, FileName, Description, CoverImageUrl, IsActive, IsNew,
                       DateCreated, CurrentResourceVersionId, CitationHistories,
                       CurrentResourceVersion, ResourceAccessLogs, ResourceCategoryRelationships,
                       ResourceVersions, Priority, PublishDate, ExternalUrl,
                       IncludeInResourceLibrary))

}  // namespace Velmora::ServerModel::Models
