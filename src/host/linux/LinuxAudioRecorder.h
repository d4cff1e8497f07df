#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

#include "ui/chat/services/INativeAudioRecorder.h"

namespace Velmora::Host::Linux {

// Records one spoken question at a time from the microphone through GStreamer, as AAC in MP4
// (44.1 kHz, mono), into a private file that is deleted whatever happens to the recording.
// Diagnostics are plain lines on the console. Driven from one thread at a time (the UI thread);
// what blocks (the capture device probe, the pipeline's start and end, up to seconds each) runs
// on the thread pool. A start that a cancel, a stop or another start overtook is dropped.
class LinuxAudioRecorder final : public UI::Shared::Services::INativeAudioRecorder {
public:
    enum class Source {
        Microphone,
        TestTone,  // a generated tone, for tests on machines without a capture device
    };

    struct Options {
        Source AudioSource = Source::Microphone;
        // Where recordings are written while they last; empty: a private folder under the
        // user's runtime folder.
        std::filesystem::path Folder;
    };

    static constexpr const char* PermissionRefusedText =
        "No microphone is available. Connect a microphone and try again.";

    explicit LinuxAudioRecorder(std::ostream& console);
    LinuxAudioRecorder(std::ostream& console, Options options);
    ~LinuxAudioRecorder() override;
    LinuxAudioRecorder(const LinuxAudioRecorder&) = delete;
    LinuxAudioRecorder& operator=(const LinuxAudioRecorder&) = delete;

    // True when GStreamer has the encoder and muxer of the recording format.
    bool IsAvailable() const override;
    Runtime::Task<> StartAsync() override;
    Runtime::Task<std::optional<UI::Shared::Services::NativeRecordingResult>> StopAsync() override;
    Runtime::Task<> CancelAsync() override;

    // The folder recordings are written to.
    std::filesystem::path RecordingFolder() const;

private:
    class Pipeline;
    struct FinishedRecording;
    struct StartedRecording;
    struct State;

    static FinishedRecording FinishRecording(std::shared_ptr<Pipeline> pipeline,
                                             const std::filesystem::path& path);
    static StartedRecording StartRecording(Source source, const std::filesystem::path& folder);
    static std::filesystem::path CreatePrivateFile(const std::filesystem::path& folder);
    // The start runs on the recorder's state, which outlives the recorder while a start runs.
    static Runtime::Task<> StartAsync(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace Velmora::Host::Linux
