/*
 * Declares the image upload with its checks, which callers can also run on their own before
 * reading or sending a file. The one connection made at construction serves single and multiple
 * uploads alike.
 */
#pragma once

#include <memory>

#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/ILogger.h"
#include "shared/services/IApiUrlBuilder.h"
#include "ui/chat/services/IImageUploadService.h"
#include "ui/chat/services/MediaUploadConnection.h"

namespace Velmora::UI::Shared::Services {

class ImageUploadService final : public IImageUploadService {
public:
    // `clientName` names the factory's client that carries the member's bearer token.
    ImageUploadService(Runtime::IHttpClientFactory& clients, std::string_view clientName,
                       std::shared_ptr<Velmora::Shared::Services::IApiUrlBuilder> apiUrlBuilder,
                       std::shared_ptr<Runtime::ILogger<>> logger);

    // Runs the type and size checks itself, so callers need not do so first.
    Runtime::Task<ImageUploadResponse> UploadImageAsync(ImageUpload image) override;
    Runtime::Task<std::vector<ImageUploadResponse>> UploadMultipleImagesAsync(
        std::vector<ImageUpload> images) override;
    std::string GetThumbnailUrl(const std::string& imageUrl, int size) const override;
    // Looks at the name alone, ignoring case; the image bytes are not examined.
    bool IsValidImageType(const std::string& fileName) const override;
    // In bytes, inclusive.
    std::int64_t GetMaxFileSize() const override;

private:
    MediaUploadConnection connection_;
};

}  // namespace Velmora::UI::Shared::Services
