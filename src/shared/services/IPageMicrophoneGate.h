#pragma once

namespace Velmora::Shared::Services {

// Whether the page may be granted the microphone: the host grants it only while a recording
// that the member started is being set up. The chat's page recorder opens the gate around its
// start and closes it once the start is over, however it ended.
class IPageMicrophoneGate {
public:
    virtual ~IPageMicrophoneGate() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
};

}  // namespace Velmora::Shared::Services
