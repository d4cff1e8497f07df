/*
 * Uploads a recording by handing the shared media exchange a path, a set of texts and a function
 * that builds the file part. The exchange runs that function and deals with the failures.
 */
#include "ui/chat/services/AudioTranscriptionService.h"

#include "runtime/http/ByteArrayContent.h"
#include "ui/chat/services/MediaUploadExchange.h"

namespace Velmora::UI::Shared::Services {

AudioTranscriptionService::AudioTranscriptionService(
    Runtime::IHttpClientFactory& clients, std::string_view clientName,
    std::shared_ptr<Velmora::Shared::Services::IApiUrlBuilder> apiUrlBuilder,
    std::shared_ptr<Runtime::ILogger<>> logger)
    : connection_(clients, clientName, std::move(apiUrlBuilder), std::move(logger)) {}

Runtime::Task<IAudioTranscriptionService::TranscriptionResponse>
AudioTranscriptionService::TranscribeAudioAsync(std::vector<std::uint8_t> audio,
                                                std::string fileName, std::string mediaType) {
    // The bytes and the type are moved into the function because the exchange runs as a coroutine
    // and may outlast this call. The part is built only when PostAsync invokes it, inside its try
    // block, so a rejected media type becomes a failure answer instead of an exception here.
    auto makePart = [bytes = std::move(audio), mediaType = std::move(mediaType)] {
        auto part = std::make_shared<Runtime::ByteArrayContent>(bytes);
        // Throws for a value that could end the header line.
        part->Headers().Set("Content-Type", mediaType);
        return std::shared_ptr<Runtime::HttpContent>(std::move(part));
    };
    return MediaUploadExchange::PostAsync<TranscriptionResponse>(
        connection_.ApiClient, connection_.ApiUrlBuilder->TranscriptionTranscribe(),
        std::move(makePart), std::move(fileName), MediaUploadTexts::Transcription,
        connection_.Logger);
}

}  // namespace Velmora::UI::Shared::Services
