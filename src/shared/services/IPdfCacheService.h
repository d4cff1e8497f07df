#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/tasks/Task.h"
#include "shared/models/cache/PdfCacheMetadata.h"

namespace Velmora::Shared::Services {

// The encrypted offline cache of downloaded documents. A resource version id identifies one
// version of one document.
class IPdfCacheService {
public:
    using Bytes = std::vector<std::uint8_t>;

    virtual ~IPdfCacheService() = default;

    // The cached document, decrypted; nullopt when it is not cached.
    virtual Runtime::Task<std::optional<Bytes>> GetCachedPdfAsync(int resourceVersionId) = 0;
    // Stores the document encrypted. It is shared, not copied: the viewer shows the same bytes
    // while they are stored (a copy would add the document's size to the peak memory).
    virtual Runtime::Task<> CachePdfAsync(int resourceVersionId, int resourceId, int versionNumber,
                                          std::shared_ptr<const Bytes> document,
                                          std::string title) = 0;
    virtual Runtime::Task<bool> IsCachedAsync(int resourceVersionId) = 0;
    virtual Runtime::Task<> ClearCacheAsync() = 0;
    // Total bytes of the cached files.
    virtual Runtime::Task<std::int64_t> GetCacheSizeAsync() = 0;
    virtual Runtime::Task<> EvictOldEntriesAsync(int maxSizeMegabytes) = 0;
    virtual Runtime::Task<std::vector<Models::Cache::PdfCacheMetadata>> GetAllCachedPdfsAsync() = 0;
    virtual Runtime::Task<> RemoveCachedPdfAsync(int resourceVersionId) = 0;
};

}  // namespace Velmora::Shared::Services
