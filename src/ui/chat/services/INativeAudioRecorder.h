#pragma once

#include <optional>

#include "runtime/tasks/Task.h"
#include "ui/chat/services/NativeRecordingResult.h"

namespace Velmora::UI::Shared::Services {

// A microphone recorder offered by the host. When it is available, the voice overlay records
// through it instead of through the page script.
class INativeAudioRecorder {
public:
    virtual ~INativeAudioRecorder() = default;

    virtual bool IsAvailable() const = 0;
    // Starts recording; fails when the microphone cannot be used.
    virtual Runtime::Task<> StartAsync() = 0;
    // Stops and hands over the recording; nothing when there is none. Never fails.
    virtual Runtime::Task<std::optional<NativeRecordingResult>> StopAsync() = 0;
    // Stops and discards the recording. Never fails.
    virtual Runtime::Task<> CancelAsync() = 0;
};

}  // namespace Velmora::UI::Shared::Services
