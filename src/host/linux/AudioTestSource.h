#pragma once

namespace Velmora::Host::Linux {

// Where dictation comes from in end-to-end runs on machines without a capture device, read from
// VELMORA_AUDIO_TEST_SOURCE: "1" records a generated tone through the host's recorder; "page"
// leaves recording to the page, whose microphone is then one of WebKit's generated capture
// devices. Builds without automation always record the real microphone through the host.
class AudioTestSource {
public:
    enum class Kind { None, HostTone, PageDevices };

    static Kind FromEnvironment();
    static Kind Parse(const char* value, bool automationBuiltIn);
};

}  // namespace Velmora::Host::Linux
