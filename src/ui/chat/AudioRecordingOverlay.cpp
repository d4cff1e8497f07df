/*
 * Records speech, has it transcribed and hands the text to the parent. Each start chooses between
 * the device's native recorder and one running in the page, and that choice is kept so that
 * finishing, cancelling and disposal address the recorder that was started. While the page
 * records, a microphone gate is held open and is closed on every way out. The view follows from
 * two fields: an error text comes first, then processing, then the recording view. A separate flag
 * tells disposal whether a recording is still running.
 */
#include "ui/chat/AudioRecordingOverlay.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "components/RenderTreeBuilder.h"
#include "components/interop/InteropProtocol.h"
#include "components/interop/JSException.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/text/Base64.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "shared/services/IPageMicrophoneGate.h"
#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Chat {

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

using Velmora::Components::RenderTreeBuilder;
namespace Functions = Names::ScriptFunctions;
namespace ModuleFunctions = Names::ChatModuleFunctions;

// Pause between the first draw and the recorder's start; that draw creates the visualizer element
// which the page recorder is given.
constexpr auto kSettleDelay = std::chrono::milliseconds(50);
// Sets how often the time is redrawn, not how it is measured: the value comes from the clock, so
// late ticks add no drift.
constexpr auto kTick = std::chrono::milliseconds(1000);

const std::string kErrorIcon = Icon::Markup(
    Icons::Warning, "icon--huge recording-overlay__icon recording-overlay__icon--error");
constexpr std::string_view kRecordingDot =
    R"(<span class="recording-overlay__dot" aria-hidden="true"></span>)";
constexpr std::string_view kNativeWave =
    R"(<div class="recording-overlay__wave" aria-hidden="true"><span></span><span></span><span></span></div>)";

// Groups with fewer than three types leave empty views in the spare slots, which is why
// GetFileExtension also requires a non-empty type for a match.
struct ExtensionGroup {
    std::array<std::string_view, 3> MediaTypes;
    std::string_view Extension;
};

constexpr std::string_view kWebm = ".webm";
constexpr std::string_view kMp4 = ".m4a";
constexpr std::array<ExtensionGroup, 6> kExtensionGroups{{
    {{"audio/webm"}, kWebm},
    {{"audio/mpeg", "audio/mp3"}, ".mp3"},
    {{"audio/flac"}, ".flac"},
    {{"audio/mp4", "audio/aac", "audio/x-m4a"}, kMp4},
    {{"audio/ogg"}, ".ogg"},
    {{"audio/wav", "audio/x-wav"}, ".wav"},
}};
// Further media types that hold MPEG-4 audio.
constexpr std::array<std::string_view, 3> kMp4Fragments{"mp4", "aac", "m4a"};

}  // namespace

std::string AudioRecordingOverlay::Text(std::string_view key) const {
    return (*Loc)[key];
}

// Lets callers wait until the redraw request has run through InvokeAsync.
Runtime::Task<> AudioRecordingOverlay::RenderAsync() {
    co_await InvokeAsync([this] { StateHasChanged(); });
}

// --- Start ---

Runtime::Task<> AudioRecordingOverlay::StartRecordingAsync() {
    // Holds the overlay through the awaits, so the IsDisposed checks below still have an object to
    // ask.
    const auto self = shared_from_this();
    errorMessage_.clear();
    isProcessing_ = false;
    // Decided anew at each start; the later steps read this flag instead of asking again, so they
    // reach the same recorder.
    useNativeRecorder_ = NativeRecorder->IsAvailable();
    // Taken before the settle delay and the recorder's start, so the displayed time includes both.
    recordingStartTime_ = Now();
    co_await RenderAsync();
    co_await Runtime::Delay(kSettleDelay);
    if (IsDisposed()) co_return;
    // C++ does not allow co_await inside a catch handler, so the handlers note a text key and the
    // error view is awaited after them.
    std::string_view failureKey;
    try {
        co_await StartRecorderAsync();
        // The overlay went while the recorder started: nobody is left to stop it.
        if (IsDisposed()) {
            // Dispose ran while recording_ was still false, so it left the recorder running; this
            // call has to cancel it.
            StopRecorderInBackground();
            co_return;
        }
        // Set after the recorder has started, so a failed start leaves nothing for Dispose to
        // cancel.
        recording_ = true;
        StartTimer();
    } catch (const Velmora::Components::JSException& error) {
        // A refused permission is told apart from other page errors by a marker in the message,
        // and gets its own text.
        const bool refused = Runtime::TextCompare::Contains(error.what(), PermissionRefusedMarker);
        Logger->LogError(std::current_exception(), "Starting the page recorder failed");
        failureKey = refused ? "Recording.StartRefused" : "Recording.Failed";
    } catch (...) {
        Logger->LogError(std::current_exception(), "Starting the recording failed");
        failureKey = "Recording.Failed";
    }
    if (!failureKey.empty()) co_await ShowError(failureKey);
}

Runtime::Task<> AudioRecordingOverlay::StartRecorderAsync() {
    if (useNativeRecorder_) {
        co_await NativeRecorder->StartAsync();
    } else {
        co_await StartScriptRecorderAsync();
    }
}

// The host grants the page the microphone only while a recording the member started runs
// through the page: the gate opens before the page's start and closes when that recording ends
// (done, cancelled, failed to start, the overlay gone), which also ends the page's capture.
void AudioRecordingOverlay::OpenPageMicrophone() {
    // Without a registered gate the flag stays false, and closing later does nothing.
    auto gate = Services->GetService<Velmora::Shared::Services::IPageMicrophoneGate>();
    if (!gate) return;
    gate->Open();
    pageMicrophoneOpen_ = true;
}

void AudioRecordingOverlay::ClosePageMicrophone() {
    // Taking the flag and clearing it in one step makes repeated calls harmless: several exits
    // call this for the same recording, and the gate is closed once.
    if (!std::exchange(pageMicrophoneOpen_, false)) return;
    if (auto gate = Services->GetService<Velmora::Shared::Services::IPageMicrophoneGate>()) {
        gate->Close();
    }
}

Runtime::Task<> AudioRecordingOverlay::StartScriptRecorderAsync() {
    OpenPageMicrophone();
    std::exception_ptr failure;
    try {
        auto start = StartScriptRecorderInPageAsync();
        co_await start;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The gate is closed before the error travels on, because StartRecordingAsync only logs
        // and shows it.
        ClosePageMicrophone();
        std::rethrow_exception(failure);
    }
}

// The recorder module, or the page-global recorder when the module cannot be had or started.
Runtime::Task<> AudioRecordingOverlay::StartScriptRecorderInPageAsync() {
    // Carries the outcome past the handler, where the fallback can be awaited. An error from the
    // fallback itself goes to the caller.
    bool started = false;
    try {
        recorderModule_ = co_await JS->InvokeAsync<Velmora::Components::JSObjectReference>(
            Velmora::Components::InteropProtocol::ImportIdentifier, Names::Modules::Chat);
        // The module draws into the element captured by BuildRecordingView, so that view must have
        // been rendered first.
        co_await recorderModule_.InvokeVoidAsync(ModuleFunctions::StartRecording,
                                                 visualizerElement_);
        started = true;
    } catch (const std::exception&) {
        // Emptying the handle records that the fallback is in use; HandleDone, HandleCancel and
        // the background stop test it to choose their functions.
        recorderModule_ = {};
    }
    if (!started)
        co_await JS->InvokeVoidAsync(Functions::StartRecordingFallback, visualizerElement_);
}

void AudioRecordingOverlay::StartTimer() {
    // Replaces a timer left from an earlier start, so one overlay does not redraw twice per tick.
    StopTimer();
    Runtime::Dispatcher* dispatcher = Runtime::Dispatcher::Current();
    // Without a dispatcher on this thread the recording goes on, but nothing redraws the time each
    // second.
    if (dispatcher == nullptr) return;
    elapsedTimer_ = std::make_unique<Runtime::PeriodicTimer>(
        *dispatcher, [this] { (void)InvokeAsync([this] { StateHasChanged(); }); });
    elapsedTimer_->Start(kTick, kTick);
}

void AudioRecordingOverlay::StopTimer() {
    if (!elapsedTimer_) return;
    elapsedTimer_->Stop();
    elapsedTimer_.reset();
}

// --- Done and Cancel ---

Runtime::Task<> AudioRecordingOverlay::HandleDone() {
    // recording_ is cleared before the first await, so a Dispose during the stop or the
    // transcription does not cancel a recorder that is already being stopped.
    StopTimer();
    recording_ = false;
    isProcessing_ = true;
    co_await RenderAsync();
    bool failed = false;
    try {
        if (useNativeRecorder_) {
            auto result = co_await NativeRecorder->StopAsync();
            // No result or no bytes counts as a failed recording, and nothing is sent for
            // transcription.
            if (!result || result->AudioData.empty()) {
                co_await ShowError("Recording.Failed");
                co_return;
            }
            co_await TranscribeAsync(std::move(result->AudioData), result->FileName,
                                     result->MimeType);
        } else {
            // Two statements: GCC mishandles co_await inside a conditional expression.
            std::optional<AudioRecordingResult> result;
            if (recorderModule_) {
                result = co_await recorderModule_.InvokeAsync<std::optional<AudioRecordingResult>>(
                    ModuleFunctions::StopRecording);
            } else {
                result = co_await JS->InvokeAsync<std::optional<AudioRecordingResult>>(
                    Functions::StopRecordingFallback);
            }
            // Closed as soon as the page has handed over its audio, so the microphone is not held
            // open during the transcription.
            ClosePageMicrophone();
            if (!result || result->Base64Data.empty()) {
                co_await ShowError("Recording.Failed");
                co_return;
            }
            // The page returns its audio as Base64 text, so it is decoded to bytes here; the file
            // name's extension is derived from the reported media type.
            co_await TranscribeAsync(Runtime::Base64::Decode(result->Base64Data),
                                     std::string(FileBaseName) + GetFileExtension(result->MimeType),
                                     result->MimeType);
        }
    } catch (...) {
        Logger->LogError(std::current_exception(), "Transcribing the recording failed");
        failed = true;
    }
    // Reached after errors as well, which may have skipped the close above; when the gate is
    // already closed, or the native recorder was used, this does nothing.
    ClosePageMicrophone();
    if (failed) co_await ShowError("Recording.TranscriptionFailed");
}

Runtime::Task<> AudioRecordingOverlay::TranscribeAsync(std::vector<std::uint8_t> audio,
                                                       std::string fileName,
                                                       std::string mediaType) {
    const auto answer = co_await TranscriptionService->TranscribeAudioAsync(
        std::move(audio), std::move(fileName), std::move(mediaType));
    // A refusal by the service arrives as a result, not as an exception. Its own message is
    // preferred, with the general text standing in when it has none.
    if (!answer.Success) {
        errorMessage_ = answer.ErrorMessage.value_or(Text("Recording.TranscriptionFailed"));
        isProcessing_ = false;
        co_await RenderAsync();
        co_return;
    }
    // Badges are queued before the parent gets the text, since the parent's reaction is to take
    // the overlay away.
    if (answer.NewBadges && !answer.NewBadges->empty())
        DataTransfer->EnqueueBadgeNotifications(*answer.NewBadges);
    // The parent hides the overlay; it stays in its processing view until then.
    co_await OnTranscriptionComplete.InvokeAsync(answer.Text);
}

// The text set here is what switches BuildRenderTree to the error view; a new start clears it.
Runtime::Task<> AudioRecordingOverlay::ShowError(std::string_view key) {
    errorMessage_ = Text(key);
    isProcessing_ = false;
    co_await RenderAsync();
}

// Serves the Cancel button and the error view's Close button. A recorder that fails to cancel is
// logged, and the parent is still told, so the overlay can be closed.
Runtime::Task<> AudioRecordingOverlay::HandleCancel() {
    StopTimer();
    recording_ = false;
    try {
        if (useNativeRecorder_) {
            co_await NativeRecorder->CancelAsync();
        } else if (recorderModule_) {
            co_await recorderModule_.InvokeVoidAsync(ModuleFunctions::CancelRecording);
        } else {
            co_await JS->InvokeVoidAsync(Functions::CancelRecordingFallback);
        }
    } catch (...) {
        Logger->LogError(std::current_exception(), "Cancelling the recording failed");
    }
    ClosePageMicrophone();
    co_await OnCancelled.InvokeAsync();
}

// A removed overlay leaves no timer ticking into it and no microphone open behind it, whichever
// recorder it used.
void AudioRecordingOverlay::Dispose() {
    ClosePageMicrophone();
    StopTimer();
    // False after Done, Cancel or a failed start, where the recorder has been dealt with already.
    if (!std::exchange(recording_, false)) return;
    StopRecorderInBackground();
}

// Cancels the recording the overlay started, without waiting; failures are logged.
void AudioRecordingOverlay::StopRecorderInBackground() {
    if (useNativeRecorder_) {
        Runtime::FireAndForget(NativeRecorder->CancelAsync(), "cancelling a recording");
    } else if (recorderModule_) {
        Runtime::FireAndForget(recorderModule_.InvokeVoidAsync(ModuleFunctions::CancelRecording),
                               "cancelling a recording");
    } else {
        Runtime::FireAndForget(JS->InvokeVoidAsync(Functions::CancelRecordingFallback),
                               "cancelling a recording");
    }
}

// --- Texts ---

std::string AudioRecordingOverlay::FormatElapsedTime() const {
    // A clock reading before the start time is raised to zero, so no negative time is shown.
    const auto elapsed =
        std::max(std::chrono::steady_clock::duration::zero(), Now() - recordingStartTime_);
    // Part seconds are cut off and minutes do not roll over into hours: 75.9 s gives "01:15" and
    // 3725 s gives "62:05".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string AudioRecordingOverlay::GetFileExtension(const std::optional<std::string>& mediaType) {
    // Parameters after the semicolon are cut off and case is ignored, so "Audio/WebM; codecs=opus"
    // is looked up as "audio/webm". Without a semicolon the whole text is kept.
    std::string type = Runtime::TextCompare::ToLowerInvariant(mediaType.value_or(""));
    type = std::string(Runtime::TextTrim::Trim(type.substr(0, type.find(';'))));
    for (const auto& group : kExtensionGroups) {
        if (std::find(group.MediaTypes.begin(), group.MediaTypes.end(), type) !=
                group.MediaTypes.end() &&
            !type.empty())
            return std::string(group.Extension);
    }
    // Runs after the exact table has found nothing: "video/mp4" is not listed there but contains
    // "mp4", so it gets ".m4a".
    for (const auto fragment : kMp4Fragments) {
        if (type.find(fragment) != std::string::npos) return std::string(kMp4);
    }
    // A missing or unknown type is named as WebM.
    return std::string(kWebm);
}

// --- Render tree ---

void AudioRecordingOverlay::BuildRenderTree(RenderTreeBuilder& b) {
    if (!IsVisible) return;
    b.Element("div",
              {{"class", "recording-overlay"},
               {"role", "dialog"},
               {"aria-modal", "true"},
               {"aria-label", Text("Recording.Label")}},
              [&] {
                  b.Element("div", {{"class", "recording-overlay__panel"}}, [&] {
                      // The recording view is the default, so it is already on screen while the
                      // recorder starts.
                      if (!errorMessage_.empty())
                          BuildErrorView(b);
                      else if (isProcessing_)
                          BuildProcessingView(b);
                      else
                          BuildRecordingView(b);
                  });
              });
}

void AudioRecordingOverlay::BuildErrorView(RenderTreeBuilder& b) {
    b.Markup(kErrorIcon);
    b.Element("p", {{"class", "recording-overlay__error"}, {"role", "alert"}}, errorMessage_);
    b.Element("div", {{"class", "recording-overlay__actions"}}, [&] {
        b.Element("button", {{"type", "button"}, {"class", "recording-overlay__close"}}, [&] {
            b.OnClick([this] { return HandleCancel(); });
            b.Text(Text("Common.Close"));
        });
    });
}

void AudioRecordingOverlay::BuildProcessingView(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "spinner-border"}, {"role", "status"}}, [&] {
        b.Element("span", {{"class", "visually-hidden"}}, Text("Recording.Processing"));
    });
    b.Element("p", {{"class", "recording-overlay__processing"}}, Text("Recording.Processing"));
}

void AudioRecordingOverlay::BuildRecordingView(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "recording-overlay__status"}}, [&] {
        b.Markup(kRecordingDot);
        b.Element("span", {{"class", "recording-overlay__label"}}, Text("Recording.Label"));
    });
    b.Element("p", {{"class", "recording-overlay__time"}}, FormatElapsedTime());
    // The native recorder is given no page element, so its wave is fixed markup; the page recorder
    // needs a real element to draw into.
    if (useNativeRecorder_) {
        b.Markup(kNativeWave);
    } else {
        b.Element("div", [&] {
            b.Attribute("class", "recording-overlay__visualizer");
            b.Ref(visualizerElement_);
        });
    }
    b.Element("div", {{"class", "recording-overlay__actions"}}, [&] {
        b.Element("button", {{"type", "button"}, {"class", "recording-overlay__cancel"}}, [&] {
            b.OnClick([this] { return HandleCancel(); });
            b.Text(Text("Common.Cancel"));
        });
        b.Element("button", {{"type", "button"}, {"class", "recording-overlay__done"}}, [&] {
            b.OnClick([this] { return HandleDone(); });
            b.Text(Text("Recording.Done"));
        });
    });
}

}  // namespace Velmora::UI::Chat
