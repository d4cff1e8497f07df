/*
 * Stands in for image storage and speech recognition: uploads are checked, but their content is
 * neither stored nor interpreted. Each handler looks for the file part, checks it step by step and
 * answers at the first failure; a valid image gets a numbered address, a valid recording the fixed
 * transcription. Most refusals use the route's own response type with Success false, so clients
 * parse one shape for both outcomes.
 */
#include <httplib.h>

#include <atomic>
#include <string>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/MediaAnswers.h"
#include "devserver/RouteArea.h"
#include "runtime/text/DateTime.h"
#include "shared/models/chat/ImageUploadResponse.h"
#include "shared/models/chat/TranscriptionResponse.h"

// Image uploads and speech transcription of the chat input: one file part named "file".
namespace Velmora::DevServer {

namespace {

using Shared::Models::Chat::ImageUploadResponse;
using Shared::Models::Chat::TranscriptionResponse;

constexpr const char* FieldName = "file";

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal
    // rather than failing.
    return text.substr(0, prefix.size()) == prefix;
}

// An ISO base media file: its first box is "ftyp".
bool IsMp4(std::string_view bytes) {
    // A box starts with a 4-byte size followed by its 4-byte type, so the type sits at offset 4
    // and at least 8 bytes are needed.
    return bytes.size() >= 8 && bytes.substr(4, 4) == "ftyp";
}

// T can be any response type with Success and ErrorMessage fields; the status is always 400.
template <class T>
void Refuse(httplib::Response& response, const std::string& message) {
    T answer;
    answer.Success = false;
    answer.ErrorMessage = message;
    JsonAnswer::Write(response, answer, 400);
}

void UploadImage(const httplib::Request& request, httplib::Response& response) {
    // Shared by all uploads of one server run and atomic because handlers can run at the same
    // time. The first image gets number 1.
    static std::atomic<int> uploads{0};
    if (!request.has_file(FieldName)) {
        Refuse<ImageUploadResponse>(response, "No image was sent.");
        return;
    }
    const auto file = request.get_file_value(FieldName);
    // An image of exactly the maximum size is still accepted. The size is tested before the type,
    // and this refusal is plain text, not JSON.
    if (static_cast<long long>(file.content.size()) > MediaAnswers::MaxImageBytes) {
        response.status = 413;
        response.set_content("The image is too large.", "text/plain");
        return;
    }
    // The type is the one the client declared for the part; the image bytes themselves are not
    // examined.
    if (!StartsWith(file.content_type, "image/") || file.filename.empty()) {
        Refuse<ImageUploadResponse>(response, "Only image files can be uploaded.");
        return;
    }
    ImageUploadResponse answer;
    answer.Success = true;
    answer.FileName = file.filename;
    answer.ImageUrl = std::string(MediaAnswers::ImageAddressPrefix) + std::to_string(++uploads);
    answer.UploadedAt = Runtime::DateTime::UtcNow();
    JsonAnswer::Write(response, answer);
}

void Transcribe(const httplib::Request& request, httplib::Response& response) {
    if (!request.has_file(FieldName)) {
        Refuse<TranscriptionResponse>(response, "No recording was sent.");
        return;
    }
    const auto file = request.get_file_value(FieldName);
    // Both the declared type and the first bytes must fit, so another audio format labelled as
    // audio is refused.
    if (!StartsWith(file.content_type, "audio/") || !IsMp4(file.content)) {
        Refuse<TranscriptionResponse>(response, "The recording is not MP4 audio.");
        return;
    }
    TranscriptionResponse answer;
    answer.Success = true;
    // The same text for each accepted recording, so that tests can compare against the shared
    // constant.
    answer.Text = std::string(MediaAnswers::TranscribedText);
    answer.Language = "en";
    JsonAnswer::Write(response, answer);
}

void AddMediaRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    auth->MountAuthorized(Shared::Services::ApiRoutes::ImageUpload,
                          [](const DevUser&, const httplib::Request& request,
                             httplib::Response& response) { UploadImage(request, response); });
    auth->MountAuthorized(Shared::Services::ApiRoutes::TranscriptionTranscribe,
                          [](const DevUser&, const httplib::Request& request,
                             httplib::Response& response) { Transcribe(request, response); });
}

const RouteArea kMediaRoutes("media", AddMediaRoutes);

}  // namespace

}  // namespace Velmora::DevServer
