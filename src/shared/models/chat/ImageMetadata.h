#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

namespace Velmora::Shared::Models::Chat {

// Client-side state of one image attachment of the chat input; never sent.
struct ImageMetadata {
    std::string FileName;
    std::int64_t FileSize = 0;
    std::string ContentType;
    std::string Url;              // server address after upload
    std::string LocalPreviewUrl;  // preview address in the page
    std::string ProcessedBlobUrl;
    bool IsUploading = false;
    bool IsProcessing = false;
    int UploadProgress = 0;  // percent
};
BOOST_DESCRIBE_STRUCT(ImageMetadata, (),
                      (FileName, FileSize, ContentType, Url, LocalPreviewUrl, ProcessedBlobUrl,
                       IsUploading, IsProcessing, UploadProgress))

}  // namespace Velmora::Shared::Models::Chat
