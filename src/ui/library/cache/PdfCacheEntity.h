#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/sqlite/SqliteTableDefinition.h"
#include "runtime/text/DateTime.h"
#include "shared/models/cache/PdfCacheMetadata.h"

namespace Velmora::Desktop::Services {

// One row of the offline cache's index: one cached document version. Date-times are stored as
// UTC ticks, so ordering by LastAccessed is chronological.
struct PdfCacheEntity {
    int ResourceVersionId = 0;  // primary key, supplied by the caller
    int ResourceId = 0;
    int VersionNumber = 0;
    std::string FilePath;
    std::int64_t FileSize = 0;  // bytes of the encrypted file, IV included
    Runtime::DateTime LastAccessed;
    Runtime::DateTime DateCached;
    bool IsEncrypted = false;
    std::optional<std::string> Title;

    static Runtime::SqliteTableDefinition SqliteTable();
    Velmora::Shared::Models::Cache::PdfCacheMetadata ToDto() const;
};
BOOST_DESCRIBE_STRUCT(PdfCacheEntity, (),
                      (ResourceVersionId, ResourceId, VersionNumber, FilePath, FileSize,
                       LastAccessed, DateCached, IsEncrypted, Title))

}  // namespace Velmora::Desktop::Services
