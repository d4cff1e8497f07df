#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/tasks/Task.h"
#include "shared/models/chat/TranscriptionResponse.h"

namespace Velmora::UI::Shared::Services {

// Uploads a recorded utterance and receives its text. Never throws: a failure is an answer
// whose Success is false.
class IAudioTranscriptionService {
public:
    using TranscriptionResponse = Velmora::Shared::Models::Chat::TranscriptionResponse;

    virtual ~IAudioTranscriptionService() = default;

    // `mediaType` may carry parameters (a codec); they are sent as given.
    virtual Runtime::Task<TranscriptionResponse> TranscribeAudioAsync(
        std::vector<std::uint8_t> audio, std::string fileName, std::string mediaType) = 0;
};

}  // namespace Velmora::UI::Shared::Services
