#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/tasks/Task.h"
#include "shared/models/chat/ImageUploadResponse.h"

namespace Velmora::UI::Shared::Services {

// One image to upload: its bytes (so its length is known), file name and media type.
struct ImageUpload {
    std::vector<std::uint8_t> Image;
    std::string FileName;
    std::string ContentType;
};

// Checks image files and uploads them; the server answers with the stored image's address.
// No operation throws: a failure is an answer whose Success is false.
class IImageUploadService {
public:
    using ImageUploadResponse = Velmora::Shared::Models::Chat::ImageUploadResponse;

    virtual ~IImageUploadService() = default;

    virtual Runtime::Task<ImageUploadResponse> UploadImageAsync(ImageUpload image) = 0;
    // One after another, in input order; one failure does not stop the others.
    virtual Runtime::Task<std::vector<ImageUploadResponse>> UploadMultipleImagesAsync(
        std::vector<ImageUpload> images) = 0;
    virtual std::string GetThumbnailUrl(const std::string& imageUrl, int size) const = 0;
    virtual bool IsValidImageType(const std::string& fileName) const = 0;
    virtual std::int64_t GetMaxFileSize() const = 0;
};

}  // namespace Velmora::UI::Shared::Services
