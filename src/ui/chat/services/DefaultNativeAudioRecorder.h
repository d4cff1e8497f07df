#pragma once

#include "ui/chat/services/INativeAudioRecorder.h"

namespace Velmora::UI::Shared::Services {

// The recorder of a host that cannot record by itself: the page script records instead.
class DefaultNativeAudioRecorder final : public INativeAudioRecorder {
public:
    bool IsAvailable() const override { return false; }
    Runtime::Task<> StartAsync() override;
    Runtime::Task<std::optional<NativeRecordingResult>> StopAsync() override;
    Runtime::Task<> CancelAsync() override;
};

}  // namespace Velmora::UI::Shared::Services
