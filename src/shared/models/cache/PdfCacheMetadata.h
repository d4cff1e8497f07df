#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/text/DateTime.h"

namespace Velmora::Shared::Models::Cache {

// One entry of the offline document cache; never sent as JSON.
struct PdfCacheMetadata {
    int ResourceVersionId = 0;  // the cached version (key)
    int ResourceId = 0;
    int VersionNumber = 0;
    std::string FilePath;       // path of the encrypted file
    std::int64_t FileSize = 0;  // bytes on disk
    Runtime::DateTime LastAccessed;
    Runtime::DateTime DateCached;
    bool IsEncrypted = false;
    std::optional<std::string> Title;
};
BOOST_DESCRIBE_STRUCT(PdfCacheMetadata, (),
                      (ResourceVersionId, ResourceId, VersionNumber, FilePath, FileSize,
                       LastAccessed, DateCached, IsEncrypted, Title))

}  // namespace Velmora::Shared::Models::Cache
