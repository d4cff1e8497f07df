#pragma once

#include "runtime/tasks/Event.h"
#include "shared/services/IPageMicrophoneGate.h"

namespace Velmora::Host::Linux {

// The app view's microphone gate (one per process, shared by the view's permission handler and
// the page services). Closing it is raised as Closed: the view then ends the page's capture and
// makes the web engine forget its grant, so the next request is asked for again. Used on the UI
// thread.
class MicrophoneGate final : public Shared::Services::IPageMicrophoneGate {
public:
    void Open() override { open_ = true; }
    void Close() override {
        open_ = false;
        Closed.Raise();
    }
    bool IsOpen() const { return open_; }

    Runtime::Event<> Closed;

private:
    bool open_ = false;
};

}  // namespace Velmora::Host::Linux
