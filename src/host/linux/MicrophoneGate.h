#pragma once

#include "shared/services/IPageMicrophoneGate.h"

namespace Velmora::Host::Linux {

// The app view's microphone gate (one per process, shared by the view's permission handler and
// the page services). Used on the UI thread.
class MicrophoneGate final : public Shared::Services::IPageMicrophoneGate {
public:
    void Open() override { open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};

}  // namespace Velmora::Host::Linux
