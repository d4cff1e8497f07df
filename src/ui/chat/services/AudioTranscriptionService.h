/*
 * Declares the transcription upload, which keeps one connection for its lifetime and leaves the
 * exchange with the server to the shared upload code. Nothing from one recording is kept for the
 * next.
 */
#pragma once

#include <memory>

#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/ILogger.h"
#include "shared/services/IApiUrlBuilder.h"
#include "ui/chat/services/IAudioTranscriptionService.h"
#include "ui/chat/services/MediaUploadConnection.h"

namespace Velmora::UI::Shared::Services {

class AudioTranscriptionService final : public IAudioTranscriptionService {
public:
    // `clientName` names the factory's client that carries the member's bearer token.
    AudioTranscriptionService(
        Runtime::IHttpClientFactory& clients, std::string_view clientName,
        std::shared_ptr<Velmora::Shared::Services::IApiUrlBuilder> apiUrlBuilder,
        std::shared_ptr<Runtime::ILogger<>> logger);

    // Takes the bytes and strings by value so that callers can move them in. Neither the size nor
    // the file name is checked before sending.
    Runtime::Task<TranscriptionResponse> TranscribeAudioAsync(std::vector<std::uint8_t> audio,
                                                              std::string fileName,
                                                              std::string mediaType) override;

private:
    // Set up once in the constructor and used by each upload.
    MediaUploadConnection connection_;
};

}  // namespace Velmora::UI::Shared::Services
