/*
 * Checks images by file name and size, then posts them through the shared media exchange. A
 * refused image is answered before any request is made, with the same kind of answer object a
 * failed upload gives. The content type is checked later, while the exchange builds the file part,
 * so a bad one ends as the general failure text. Several images go through the single upload in
 * turn.
 */
#include "ui/chat/services/ImageUploadService.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "runtime/http/ByteArrayContent.h"
#include "runtime/text/TextCompare.h"
#include "ui/chat/services/MediaUploadExchange.h"

namespace Velmora::UI::Shared::Services {

namespace {

bool IsTokenChar(char c) {
    // The cast is needed because isalnum is undefined for a negative char, which bytes above 127
    // can be.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A bare media type: "type/subtype", both tokens, no parameters.
bool IsBareMediaType(std::string_view text) {
    const auto slash = text.find('/');
    // Both halves must be non-empty: "/png" and "image/" are refused. Parameters fail the token
    // test below, since "image/png; q=1" contains a semicolon and a space.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size()) return false;
    return std::all_of(text.begin(), text.begin() + slash, IsTokenChar) &&
           std::all_of(text.begin() + slash + 1, text.end(), IsTokenChar);
}

}  // namespace

ImageUploadService::ImageUploadService(
    Runtime::IHttpClientFactory& clients, std::string_view clientName,
    std::shared_ptr<Velmora::Shared::Services::IApiUrlBuilder> apiUrlBuilder,
    std::shared_ptr<Runtime::ILogger<>> logger)
    : connection_(clients, clientName, std::move(apiUrlBuilder), std::move(logger)) {}

Runtime::Task<IImageUploadService::ImageUploadResponse> ImageUploadService::UploadImageAsync(
    ImageUpload image) {
    // This method is not a coroutine, so both checks run during the call and a refusal comes back
    // as a finished task.
    if (!IsValidImageType(image.FileName)) {
        return Runtime::Task<ImageUploadResponse>::FromResult(
            MediaUploadExchange::Failure<ImageUploadResponse>(MediaUploadTexts::InvalidImageType));
    }
    // The limit itself is allowed: 20971520 bytes pass and 20971521 are refused. The message
    // divides the limit back to MiB and says 20.
    if (static_cast<std::int64_t>(image.Image.size()) > GetMaxFileSize()) {
        return Runtime::Task<ImageUploadResponse>::FromResult(
            MediaUploadExchange::Failure<ImageUploadResponse>(fmt::format(
                fmt::runtime(MediaUploadTexts::ImageTooLarge), GetMaxFileSize() / (1024 * 1024))));
    }
    auto makePart = [bytes = std::move(image.Image), contentType = std::move(image.ContentType)] {
        // Thrown inside the exchange's try block, which logs it and answers with the general
        // failure text.
        if (!IsBareMediaType(contentType)) {
            throw std::invalid_argument("the image's content type is not a bare media type");
        }
        auto part = std::make_shared<Runtime::ByteArrayContent>(bytes);
        part->Headers().Set("Content-Type", contentType);
        return std::shared_ptr<Runtime::HttpContent>(std::move(part));
    };
    return MediaUploadExchange::PostAsync<ImageUploadResponse>(
        connection_.ApiClient, connection_.ApiUrlBuilder->ImageUpload(), std::move(makePart),
        std::move(image.FileName), MediaUploadTexts::Image, connection_.Logger);
}

Runtime::Task<std::vector<IImageUploadService::ImageUploadResponse>>
ImageUploadService::UploadMultipleImagesAsync(std::vector<ImageUpload> images) {
    std::vector<ImageUploadResponse> answers;
    for (auto& image : images) {
        // Awaiting inside the loop keeps one upload in flight at a time, and answers[i] belongs to
        // images[i]. An empty input gives an empty list.
        answers.push_back(co_await UploadImageAsync(std::move(image)));
    }
    co_return answers;
}

// The requested size has no effect: the image's own address serves as its thumbnail.
std::string ImageUploadService::GetThumbnailUrl(const std::string& imageUrl, int) const {
    return imageUrl;
}

bool ImageUploadService::IsValidImageType(const std::string& fileName) const {
    // Folders are cut off first, under either separator, so that a dot in a folder name is not
    // taken for an extension: "pics.png/photo" leaves "photo", which has none.
    const auto lastSegment = fileName.find_last_of("/\\");
    const auto name =
        std::string_view(fileName).substr(lastSegment == std::string::npos ? 0 : lastSegment + 1);
    const auto dot = name.rfind('.');
    // Refuses names without a dot and names ending in one. Only the last dot counts, so
    // "photo.png.txt" is judged as ".txt".
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    // Invariant lower-casing: the desktop's locale must not change what a type is.
    const std::string extension = Runtime::TextCompare::ToLowerInvariant(name.substr(dot));
    return std::find(MediaUploadTexts::AllowedImageExtensions.begin(),
                     MediaUploadTexts::AllowedImageExtensions.end(),
                     extension) != MediaUploadTexts::AllowedImageExtensions.end();
}

std::int64_t ImageUploadService::GetMaxFileSize() const {
    return MediaUploadTexts::MaxImageBytes;
}

}  // namespace Velmora::UI::Shared::Services
