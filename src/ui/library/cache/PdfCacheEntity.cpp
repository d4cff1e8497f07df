/*
 * Ties an index row to its table and to the metadata handed out.
 */
#include "ui/library/cache/PdfCacheEntity.h"

namespace Velmora::Desktop::Services {

Runtime::SqliteTableDefinition PdfCacheEntity::SqliteTable() {
    return Runtime::SqliteTableDefinition("PdfCache").PrimaryKey("ResourceVersionId");
}

Velmora::Shared::Models::Cache::PdfCacheMetadata PdfCacheEntity::ToDto() const {
    // Filled by position: this order has to match PdfCacheMetadata's.
    return {ResourceVersionId, ResourceId, VersionNumber, FilePath, FileSize,
            LastAccessed,      DateCached, IsEncrypted,   Title};
}

}  // namespace Velmora::Desktop::Services
