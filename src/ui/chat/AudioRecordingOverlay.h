#pragma once

#include <boost/describe/class.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/ElementReference.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/JSObjectReference.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/PeriodicTimer.h"
#include "ui/chat/services/IAudioTranscriptionService.h"
#include "ui/chat/services/INativeAudioRecorder.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Chat {

// The panel laid over the chat while the member dictates: it records through the host's
// microphone recorder when there is one, otherwise through the page script, shows the running
// time, has the recording transcribed and hands the text to the chat input.
class AudioRecordingOverlay : public Velmora::Components::ComponentBase {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the page-script recorder hands back when it stops.
    struct AudioRecordingResult {
        std::string Base64Data;
        std::string MimeType;
        std::int64_t Size = 0;
    };

    static constexpr std::string_view FileBaseName = "recording";
    // A page-script start failure with this text: the page was refused the microphone.
    static constexpr std::string_view PermissionRefusedMarker = "NotAllowedError";

    // Parameters.
    bool IsVisible = false;
    Velmora::Components::EventCallback<std::string> OnTranscriptionComplete;
    Velmora::Components::EventCallback<> OnCancelled;

    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Runtime::ILogger<AudioRecordingOverlay>> Logger{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<UI::Shared::Services::INativeAudioRecorder> NativeRecorder{this};
    Velmora::Components::Inject<UI::Shared::Services::IAudioTranscriptionService>
        TranscriptionService{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    // For the host's microphone gate, when the host has one
    // (Shared::Services::IPageMicrophoneGate).
    Velmora::Components::Inject<Runtime::ServiceProvider> Services{this};

    // The time source of the elapsed time; tests set a clock of their own.
    Clock Now = [] { return std::chrono::steady_clock::now(); };

    Runtime::Task<> StartRecordingAsync();
    Runtime::Task<> HandleDone();
    Runtime::Task<> HandleCancel();

    // "mm:ss" of the time since the start; minutes are not wrapped into hours.
    std::string FormatElapsedTime() const;
    static std::string GetFileExtension(const std::optional<std::string>& mediaType);

    bool UsesNativeRecorder() const { return useNativeRecorder_; }
    bool IsTimerRunning() const { return elapsedTimer_ != nullptr; }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
    void Dispose() override;

private:
    Runtime::Task<> RenderAsync();
    Runtime::Task<> StartRecorderAsync();
    Runtime::Task<> StartScriptRecorderAsync();
    Runtime::Task<> StartScriptRecorderInPageAsync();
    void OpenPageMicrophone();
    void ClosePageMicrophone();
    Runtime::Task<> TranscribeAsync(std::vector<std::uint8_t> audio, std::string fileName,
                                    std::string mediaType);
    Runtime::Task<> ShowError(std::string_view key);
    void StartTimer();
    void StopTimer();
    void StopRecorderInBackground();
    std::string Text(std::string_view key) const;
    void BuildErrorView(Velmora::Components::RenderTreeBuilder& b);
    void BuildProcessingView(Velmora::Components::RenderTreeBuilder& b);
    void BuildRecordingView(Velmora::Components::RenderTreeBuilder& b);

    std::string errorMessage_;
    bool isProcessing_ = false;
    bool useNativeRecorder_ = false;
    // A recorder was started and neither stopped nor cancelled yet.
    bool recording_ = false;
    bool pageMicrophoneOpen_ = false;
    std::chrono::steady_clock::time_point recordingStartTime_{};
    std::unique_ptr<Runtime::PeriodicTimer> elapsedTimer_;
    Velmora::Components::JSObjectReference recorderModule_;
    Velmora::Components::ElementReference visualizerElement_;
};

BOOST_DESCRIBE_STRUCT(AudioRecordingOverlay::AudioRecordingResult, (), (Base64Data, MimeType, Size))

}  // namespace Velmora::UI::Chat
