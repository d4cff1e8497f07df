#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

namespace Velmora::Shared::Models::Chat {

// Description of an image to upload (the upload itself is form data).
struct ImageUploadRequest {
    std::string FileName;
    std::int64_t FileSize = 0;  // bytes
    std::string ContentType;    // the media type
};
BOOST_DESCRIBE_STRUCT(ImageUploadRequest, (), (FileName, FileSize, ContentType))

}  // namespace Velmora::Shared::Models::Chat
