// The voice recording overlay over a scripted recorder and transcription: modes, the running
// time, the file handed to the transcription, and what the member sees when something fails.
#include "components/interop/InteropProtocol.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "runtime/text/Base64.h"
#include "ui/chat/AudioRecordingOverlay.h"
#include "ui/chat/ChatFixture.h"

namespace Velmora::UI::Chat::Testing {
namespace {

using Velmora::Shared::Models::Chat::TranscriptionResponse;
using Velmora::Shared::Models::Gamification::BadgeEarnedResult;
namespace Media = UI::Shared::Services;
namespace Modules = Names::ChatModuleFunctions;

// Plays the host's recorder: the flags decide whether a start throws, waits or succeeds, and the
// counters tell a test what the overlay asked for.
class ScriptedRecorder : public Media::INativeAudioRecorder {
public:
    bool IsAvailable() const override { return Available; }
    Runtime::Task<> StartAsync() override {
        // Counted before the throw and the wait, so a start that fails or hangs still shows in
        // Starts.
        ++Starts;
        if (StartFails) throw std::runtime_error("no capture device");
        // TrySetResult on the gate lets the start go on, which puts a test between the request and
        // its completion.
        if (StartGate) co_await StartGate->Task();
    }
    Runtime::Task<std::optional<Media::NativeRecordingResult>> StopAsync() override {
        // Hands out a copy, so the same result serves each later stop until a test changes it. An
        // empty optional means that nothing was recorded.
        co_return Result;
    }
    Runtime::Task<> CancelAsync() override {
        ++Cancels;
        co_return;
    }
    bool Available = true;
    bool StartFails = false;
    // When set, a start completes only once the test completes it.
    std::optional<Runtime::TaskCompletionSource<>> StartGate;
    int Starts = 0;
    int Cancels = 0;
    std::optional<Media::NativeRecordingResult> Result;
};

// Notes what each request carried and answers with a copy of Answer, so a test sets Answer before
// it presses done.
class ScriptedTranscription : public Media::IAudioTranscriptionService {
public:
    struct Request {
        // The length alone is kept; it is enough to show that Base64 audio from the page was
        // decoded before it was sent.
        std::size_t Bytes;
        std::string FileName, MediaType;
    };
    Runtime::Task<TranscriptionResponse> TranscribeAudioAsync(std::vector<std::uint8_t> audio,
                                                              std::string fileName,
                                                              std::string mediaType) override {
        Requests.push_back({audio.size(), std::move(fileName), std::move(mediaType)});
        co_return Answer;
    }
    TranscriptionResponse Answer;
    std::vector<Request> Requests;
};

class AudioRecordingOverlayTest : public ChatFixture {
protected:
    // Builds a new page, hub and module handle on each call, so a test can render a second overlay
    // with other recorder settings.
    std::shared_ptr<AudioRecordingOverlay> RenderOverlay() {
        // Both go into the base fixture's fields before Compose, which registers whatever these
        // hold at that moment.
        recorder = native;
        transcription = scripted;
        page.emplace(Compose());
        hub = scope->Provider().GetRequiredService<UI::Shared::Services::DataTransferService>();
        // The handle tells calls to the module's functions apart from calls to page-global
        // functions in Setup and CallsTo.
        module = js->SetupModule(std::string(Names::Modules::Chat));
        return page->Render<AudioRecordingOverlay>([this](AudioRecordingOverlay& overlay) {
            overlay.IsVisible = true;
            // The overlay reads the page's fake clock, so AdvanceTime moves the running time and
            // no test waits in real time.
            overlay.Now = [this] { return page->Dispatcher().Now(); };
            overlay.OnTranscriptionComplete =
                Components::EventCallback<std::string>([this](std::string text) {
                    std::optional<BadgeEarnedResult> badge;
                    // Takes a badge at the moment the text arrives: this is true only if the
                    // overlay queued the badge before it raised the callback. Checking after the
                    // test's press could not show that order.
                    badgeQueuedFirst = hub->TryDequeueBadgeNotification(badge);
                    transcribed.push_back(std::move(text));
                });
            overlay.OnCancelled = Components::EventCallback<>([this] { ++cancelled; });
        });
    }

    // The task is dropped because a start may be held by StartGate or by a held script call, and
    // waiting for it would then never end. The clock moves on by 50 ms, which tests that measure
    // time have to count in.
    void Start(const std::shared_ptr<AudioRecordingOverlay>& overlay) {
        (void)overlay->InvokeAsync([overlay] { return overlay->StartRecordingAsync(); });
        page->RunUntilIdle();
        page->AdvanceTime(std::chrono::milliseconds(50));
    }

    // Returns once the page is idle, so what the click set off has run as far as it can without
    // the clock or a held call.
    void Press(std::string_view selector) {
        page->Click(page->Find(selector));
        page->RunUntilIdle();
    }

    // Kept under their concrete types, since the base fixture's recorder and transcription expose
    // the interfaces alone.
    std::shared_ptr<ScriptedRecorder> native = std::make_shared<ScriptedRecorder>();
    std::shared_ptr<ScriptedTranscription> scripted = std::make_shared<ScriptedTranscription>();
    std::uint64_t module = 0;
    std::vector<std::string> transcribed;
    bool badgeQueuedFirst = false;
    int cancelled = 0;
};

// Start has already used 50 ms, so the next 1000 ms make 1.05 s and show as 00:01.
TEST_F(AudioRecordingOverlayTest, CountsTheTimeFromThePressEverySecondWithoutWrappingMinutes) {
    auto overlay = RenderOverlay();
    Start(overlay);
    EXPECT_EQ(native->Starts, 1);
    EXPECT_TRUE(overlay->IsTimerRunning());
    EXPECT_EQ(page->Find(".recording-overlay__time").TextContent(), "00:00");
    page->AdvanceTime(std::chrono::milliseconds(1000));  // the first tick, after the pause
    EXPECT_EQ(page->Find(".recording-overlay__time").TextContent(), "00:01");
    // Adds 60 min 59 s to the 1.05 s so far, 61 min 0.05 s in all. The minutes run past 59 instead
    // of starting again at 00.
    page->AdvanceTime(std::chrono::minutes(61) - std::chrono::seconds(1));
    EXPECT_EQ(page->Find(".recording-overlay__time").TextContent(), "61:00");

    Press(".recording-overlay__cancel");
    // One press must both cancel the recorder and tell the parent, each exactly once.
    EXPECT_EQ(native->Cancels, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(overlay->IsTimerRunning());
}

TEST_F(AudioRecordingOverlayTest, HandsTheTranscriptionOnAfterQueuingItsBadges) {
    auto overlay = RenderOverlay();
    // The result holds bytes and no media type; the overlay itself names a host recording
    // recording.m4a and audio/mp4.
    native->Result = Media::NativeRecordingResult{{0, 1, 2}};
    scripted->Answer.Success = true;
    scripted->Answer.Text = "";
    // One default badge is enough, as the callback checks that a badge is there and not what it
    // says.
    scripted->Answer.NewBadges = std::vector<BadgeEarnedResult>(1);
    Start(overlay);
    Press(".recording-overlay__done");
    ASSERT_EQ(scripted->Requests.size(), 1u);
    EXPECT_EQ(scripted->Requests[0].FileName, "recording.m4a");
    EXPECT_EQ(scripted->Requests[0].MediaType, "audio/mp4");
    EXPECT_EQ(transcribed, std::vector<std::string>{""});  // an empty text is handed on too
    EXPECT_TRUE(badgeQueuedFirst);
    // The processing view stays after the text is handed on; the overlay does not go back to
    // recording by itself.
    EXPECT_NE(page->TryFind(".recording-overlay__processing"), nullptr);
}

// The cases run one after the other on the same overlay, so each start after the first also shows
// that an earlier error does not block a new recording.
TEST_F(AudioRecordingOverlayTest, ShowsWhatFailedAndCancelsThroughClose) {
    struct Case {
        std::string Name;
        bool StartFails;
        // False leaves the recorder's result empty, the case of a stop that yields no audio.
        bool Recorded;
        bool Success;
        // A text from the server is shown as it is; without one the overlay shows its own message.
        std::optional<std::string> ServerMessage;
        std::string Shown;
    } cases[] = {
        {"start", true, true, true, std::nullopt, "The recording failed. Please try again."},
        {"nothing recorded", false, false, true, std::nullopt,
         "The recording failed. Please try again."},
        {"server refusal", false, true, false, "Audio too short", "Audio too short"},
        {"refusal without text", false, true, false, std::nullopt,
         "The recording could not be transcribed. Please try again."},
    };
    auto overlay = RenderOverlay();
    for (const auto& c : cases) {
        // The first case sets up a good recording and a good answer as well, so the failed start
        // is the one possible cause of its error.
        native->StartFails = c.StartFails;
        native->Result =
            c.Recorded ? std::optional(Media::NativeRecordingResult{{1}}) : std::nullopt;
        scripted->Answer = {};
        scripted->Answer.Success = c.Success;
        scripted->Answer.ErrorMessage = c.ServerMessage;
        // Reset for each case, so that the check below means one cancel per close and not a
        // running total.
        cancelled = 0;
        Start(overlay);
        // A failed start goes straight to the error, so there is no recording to finish in that
        // case.
        if (!c.StartFails) Press(".recording-overlay__done");
        EXPECT_EQ(page->Find(".recording-overlay__error").TextContent(), c.Shown) << c.Name;
        EXPECT_FALSE(overlay->IsTimerRunning()) << c.Name;
        Press(".recording-overlay__close");
        EXPECT_EQ(cancelled, 1) << c.Name;
    }
    // An error must not reach the parent as a text, not even as an empty one, since an empty text
    // counts as a valid transcription.
    EXPECT_TRUE(transcribed.empty());
}

TEST_F(AudioRecordingOverlayTest, ScriptModeNamesTheFileByItsMediaTypeAndFallsBackToPageGlobals) {
    // Without an available host recorder the overlay records through the page's script functions.
    native->Available = false;
    auto overlay = RenderOverlay();
    scripted->Answer.Success = true;
    // The four characters become eight in Base64; the request below must carry the four decoded
    // bytes again.
    const auto audio = Runtime::Base64::Encode(std::string_view("webm"));
    js->Setup(std::string(Modules::StopRecording), module)
        .Returns(AudioRecordingOverlay::AudioRecordingResult{audio, "audio/webm;codecs=opus", 4});
    Start(overlay);
    EXPECT_FALSE(overlay->UsesNativeRecorder());
    EXPECT_EQ(js->CallsTo(Modules::StartRecording, module).size(), 1u);
    EXPECT_NE(page->TryFind(".recording-overlay__visualizer"), nullptr);
    Press(".recording-overlay__done");
    ASSERT_EQ(scripted->Requests.size(), 1u);
    EXPECT_EQ(scripted->Requests[0].Bytes, 4u);
    // The name follows the base type audio/webm, while the media type is passed on with its codecs
    // parameter.
    EXPECT_EQ(scripted->Requests[0].FileName, "recording.webm");
    EXPECT_EQ(scripted->Requests[0].MediaType, "audio/webm;codecs=opus");

    // Without the module the page-global functions serve the whole recording.
    js->Setup(std::string(Modules::StartRecording), module).Fails("no module function");
    // The stop has to go to the page-global function too, because the module did not start this
    // recording. Its unknown media type leads to the .webm name.
    js->Setup(std::string(Names::ScriptFunctions::StopRecordingFallback))
        .Returns(AudioRecordingOverlay::AudioRecordingResult{audio, "audio/x-unknown", 4});
    Start(overlay);
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::StartRecordingFallback).size(), 1u);
    Press(".recording-overlay__done");
    EXPECT_EQ(scripted->Requests.at(1).FileName, "recording.webm");
    // The module's start still fails, so this recording also runs on the page-global functions and
    // its cancel must go there.
    Start(overlay);
    Press(".recording-overlay__cancel");
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::CancelRecordingFallback).size(), 1u);

    // A page refused the microphone: the special start failure.
    js->Setup(std::string(Names::ScriptFunctions::StartRecordingFallback))
        .Fails("NotAllowedError: Permission denied");
    // The module fails first and then the page-global start, whose NotAllowedError selects the
    // microphone message instead of the general one.
    Start(overlay);
    EXPECT_EQ(page->Find(".recording-overlay__error").TextContent(),
              "Microphone access was refused. Allow the microphone and try again.");
}

// A removed overlay leaves no microphone open behind it, whichever recorder it used and also
// when the recorder's start completes only after the overlay is gone.
TEST_F(AudioRecordingOverlayTest, RemovingTheOverlayStopsEveryRecording) {
    // The page's recorder.
    native->Available = false;
    auto overlay = RenderOverlay();
    Start(overlay);
    ASSERT_EQ(js->CallsTo(Modules::StartRecording, module).size(), 1u);
    // Nobody pressed cancel: the removal alone has to reach the module's cancel function.
    page->Remove(*overlay);
    page->RunUntilIdle();
    EXPECT_EQ(js->CallsTo(Modules::CancelRecording, module).size(), 1u);

    // The host's recorder, whose start completes after the removal.
    native->Available = true;
    // Keeps the host's start pending, so that the overlay can be removed in the middle of it.
    native->StartGate.emplace();
    // A fresh page and overlay, since the first one was removed. Native was made available before
    // this, so the new overlay uses it.
    overlay = RenderOverlay();
    Start(overlay);
    ASSERT_EQ(native->Starts, 1);
    page->Remove(*overlay);
    page->RunUntilIdle();
    // The recorder begins only now, with the overlay gone. The overlay's start must notice this
    // and cancel, or the microphone would stay open.
    native->StartGate->TrySetResult();
    page->RunUntilIdle();
    // One cancel in total over the removal and the late completion.
    EXPECT_EQ(native->Cancels, 1);
    EXPECT_FALSE(overlay->IsTimerRunning());
}

// The host grants the page the microphone only while a recording the member started runs through
// the page: the overlay opens the gate before the page's start and closes it when the recording
// is done, cancelled, fails to start, or the overlay goes.
TEST_F(AudioRecordingOverlayTest, ThePageMicrophoneIsOpenOnlyWhileTheMemberRecords) {
    // IsOpen gives the present state, and Opened counts the openings so that the end of the test
    // can compare them with the starts.
    struct RecordingGate : Velmora::Shared::Services::IPageMicrophoneGate {
        bool IsOpen = false;
        int Opened = 0;
        void Open() override {
            IsOpen = true;
            ++Opened;
        }
        void Close() override { IsOpen = false; }
    };
    auto gate = std::make_shared<RecordingGate>();
    // Set before RenderOverlay, because Compose registers the gate only if it is there by then.
    microphoneGate = gate;
    native->Available = false;
    auto overlay = RenderOverlay();
    EXPECT_FALSE(gate->IsOpen);

    // Holds the page's start, so the gate can be checked between the request and the page's
    // answer.
    js->Setup(std::string(Modules::StartRecording), module).Holds();
    Start(overlay);
    EXPECT_TRUE(gate->IsOpen) << "open while the page asks for the microphone";
    js->Complete(Modules::StartRecording);
    page->RunUntilIdle();
    EXPECT_TRUE(gate->IsOpen) << "and while the member records";
    Press(".recording-overlay__cancel");
    EXPECT_FALSE(gate->IsOpen) << "closed by the cancel";

    const auto audio = Runtime::Base64::Encode(std::string_view("webm"));
    js->Setup(std::string(Modules::StopRecording), module)
        .Returns(AudioRecordingOverlay::AudioRecordingResult{audio, "audio/webm", 4});
    Start(overlay);
    EXPECT_TRUE(gate->IsOpen);
    Press(".recording-overlay__done");
    EXPECT_FALSE(gate->IsOpen) << "closed once the page handed the recording over";

    js->Setup(std::string(Modules::StartRecording), module).Fails("no module function");
    js->Setup(std::string(Names::ScriptFunctions::StartRecordingFallback))
        .Fails("NotAllowedError: Permission denied");
    Start(overlay);
    // The module function and the page-global one have both failed by now; the gate must not stay
    // open after the last of them.
    EXPECT_FALSE(gate->IsOpen) << "closed after a failed start";
    EXPECT_NE(page->TryFind(".recording-overlay__error"), nullptr);

    // The page-global start now succeeds while the module's still fails, which gives a running
    // recording to remove.
    js->Setup(std::string(Names::ScriptFunctions::StartRecordingFallback)).ReturnsJson(nullptr);
    Start(overlay);
    EXPECT_TRUE(gate->IsOpen);
    page->Remove(*overlay);
    // Checked without running the page in between, so the gate has to close within the removal
    // itself.
    EXPECT_FALSE(gate->IsOpen) << "closed when the overlay goes";
    // Four starts, one opening each. The failed start tried two script functions and still opened
    // the gate once.
    EXPECT_EQ(gate->Opened, 4);
}

// Case, surrounding spaces and parameters do not matter: " audio/mp4 ; x=1" is read as audio/mp4
// and gives .m4a. An unknown, empty or missing type falls back to .webm.
TEST(AudioRecordingOverlayExtension, FollowsTheBaseMediaType) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"audio/webm;codecs=opus", ".webm"},
        {"AUDIO/MPEG", ".mp3"},
        {"audio/mp3", ".mp3"},
        {"audio/flac", ".flac"},
        {" audio/mp4 ; x=1", ".m4a"},
        {"audio/x-m4a", ".m4a"},
        {"audio/ogg", ".ogg"},
        {"audio/x-wav", ".wav"},
        {"video/mp4", ".m4a"},
        {"audio/x-unknown", ".webm"},
        {"", ".webm"},
        {std::nullopt, ".webm"},
    };
    // A missing type is printed as "-" when a case fails, which keeps it apart from the empty one.
    for (const auto& [type, extension] : cases)
        EXPECT_EQ(AudioRecordingOverlay::GetFileExtension(type), extension) << type.value_or("-");
}

}  // namespace
}  // namespace Velmora::UI::Chat::Testing
