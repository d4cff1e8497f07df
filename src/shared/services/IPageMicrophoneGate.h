#pragma once

namespace Velmora::Shared::Services {

// Whether the page may be granted the microphone: the host grants it only while a recording
// that the member started runs through the page. The chat's page recorder opens the gate before
// its start and closes it when that recording ends, however it ends; closing also ends whatever
// the page still captures and what the web engine remembers of the grant.
class IPageMicrophoneGate {
public:
    virtual ~IPageMicrophoneGate() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
};

}  // namespace Velmora::Shared::Services
