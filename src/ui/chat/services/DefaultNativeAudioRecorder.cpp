/*
 * Answers each recording call at once with a completed task, and StopAsync with no recording, so a
 * caller that skips IsAvailable still gets an orderly result.
 */
#include "ui/chat/services/DefaultNativeAudioRecorder.h"

namespace Velmora::UI::Shared::Services {

Runtime::Task<> DefaultNativeAudioRecorder::StartAsync() {
    return Runtime::CompletedTask();
}

Runtime::Task<std::optional<NativeRecordingResult>> DefaultNativeAudioRecorder::StopAsync() {
    return Runtime::Task<std::optional<NativeRecordingResult>>::FromResult(std::nullopt);
}

Runtime::Task<> DefaultNativeAudioRecorder::CancelAsync() {
    return Runtime::CompletedTask();
}

}  // namespace Velmora::UI::Shared::Services
