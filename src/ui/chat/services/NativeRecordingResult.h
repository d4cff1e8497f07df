#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::UI::Shared::Services {

// One finished recording of the host's microphone recorder, whole and encoded.
struct NativeRecordingResult {
    static constexpr const char* DefaultMimeType = "audio/mp4";
    static constexpr const char* DefaultFileName = "recording.m4a";

    std::vector<std::uint8_t> AudioData;
    std::string MimeType = DefaultMimeType;
    std::string FileName = DefaultFileName;
};

}  // namespace Velmora::UI::Shared::Services
