/*
 * Captures sound through a GStreamer pipeline into a temporary file and hands the encoded bytes
 * back when the recording is stopped. A start builds the pipeline and its file on the thread pool,
 * then stores both in the shared state; a stop takes them out again and has the pool finish, read
 * and delete the file. Starts, stops and cancels may overlap, so they raise a common counter, and
 * a start that finds the counter changed after its wait throws its own result away.
 */
#include "host/linux/LinuxAudioRecorder.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "host/linux/MicrophoneAccessException.h"
#include "runtime/io/XdgFolders.h"
#include "runtime/tasks/ThreadPool.h"
#include "runtime/text/Guid.h"

namespace Velmora::Host::Linux {

using UI::Shared::Services::NativeRecordingResult;

namespace {

constexpr const char* FolderName = "velmora-recordings";
constexpr const char* FilePrefix = "recording-";
constexpr const char* FileExtension = ".m4a";
constexpr int SampleRate = 44100;
constexpr int Channels = 1;
// GStreamer counts time in nanoseconds, so this is 5,000,000,000. It bounds the wait in Play,
// which holds up a pool thread.
constexpr GstClockTime StateChangeTimeout = 5 * GST_SECOND;
constexpr GstClockTime FinishTimeout = 5 * GST_SECOND;

// The static local runs the initialisation once even when the UI thread and a pool thread arrive
// together. A failure is remembered too: later calls return false without another attempt.
bool InitGStreamer() {
    static const bool initialised = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error) != FALSE;
        if (error != nullptr) g_error_free(error);
        return ok;
    }();
    return initialised;
}

// Looks only in the plugin registry and creates no element. The lookup returns a reference of its
// own, which has to be dropped.
bool HasFactory(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (factory == nullptr) return false;
    gst_object_unref(factory);
    return true;
}

// Whether the system offers any audio capture device.
bool HasCaptureDevice() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    // The null caps put no limit on the sample format, so a capture device of any format counts.
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    bool any = false;
    // A monitor that cannot start leaves the answer at false, so the caller reports it as a
    // missing microphone.
    if (gst_device_monitor_start(monitor) != FALSE) {
        GList* devices = gst_device_monitor_get_devices(monitor);
        any = devices != nullptr;
        // The list and the device references in it belong to the caller, so both are released
        // here.
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return any;
}

// Parsing hands over a copy of the error, which is freed here once its text is copied. The message
// itself stays with the caller, who must still unref it.
std::string ErrorText(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::string text = error != nullptr ? error->message : "unknown GStreamer error";
    if (error != nullptr) g_error_free(error);
    return text;
}

// A file that cannot be opened gives nullopt, while an empty one gives an empty vector, which
// StopAsync passes on as a recording of 0 bytes.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    if (file.bad()) throw std::runtime_error("the recording could not be read");
    return bytes;
}

// The error_code overload reports failure without throwing, which the noexcept Discard and the
// cleanup in catch blocks depend on. A file that is already gone is no error.
void DeleteQuietly(const std::filesystem::path& path) noexcept {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

// Carries a failure as text instead of an exception, so StopAsync can log it and return nothing.
// Bytes is set only after both the finish and the read succeeded; when the file could not be
// opened, both members stay empty.
struct LinuxAudioRecorder::FinishedRecording {
    std::optional<std::vector<std::uint8_t>> Bytes;
    std::string Error;
};

// One recording: capture source, conversion to 44.1 kHz mono, AAC encoder, MP4 muxer, file.
class LinuxAudioRecorder::Pipeline {
public:
    // Elements go into the pipeline as soon as they are made, so an exception halfway through
    // releases them together with pipeline_. The state is still NULL then, so the destructor,
    // which does not run in that case, is not needed.
    Pipeline(Source source, const std::filesystem::path& file)
        : pipeline_(gst_pipeline_new(nullptr)) {
        GstElement* capture = Add(source == Source::TestTone ? "audiotestsrc" : "autoaudiosrc");
        // A live source delivers samples at clock speed, as a microphone does. Without this the
        // tone would be produced as fast as the encoder takes it.
        if (source == Source::TestTone) g_object_set(capture, "is-live", TRUE, nullptr);
        GstElement* convert = Add("audioconvert");
        GstElement* resample = Add("audioresample");
        GstElement* format = Add("capsfilter");
        // The filter sits behind the converter and the resampler and forces their output format. A
        // 48000 Hz stereo source, for example, is mixed down to one channel and resampled to 44100
        // Hz before it reaches the encoder.
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, SampleRate,
                                            "channels", G_TYPE_INT, Channels, nullptr);
        g_object_set(format, "caps", caps, nullptr);
        gst_caps_unref(caps);
        GstElement* encoder = Add("avenc_aac");
        GstElement* muxer = Add("mp4mux");
        GstElement* sink = Add("filesink");
        // The file already exists with owner-only permissions from CreatePrivateFile; the sink
        // writes into it and those permissions stay.
        g_object_set(sink, "location", file.c_str(), nullptr);
        if (gst_element_link_many(capture, convert, resample, format, encoder, muxer, sink,
                                  nullptr) == FALSE) {
            throw std::runtime_error("the recording pipeline could not be linked");
        }
    }

    // GStreamer requires an element to be in the NULL state before its last reference goes. This
    // body runs before pipeline_ is released, so the order holds.
    ~Pipeline() { gst_element_set_state(pipeline_.get(), GST_STATE_NULL); }

    void Play() {
        if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            throw std::runtime_error(PendingError("the recording could not start"));
        }
        // The state change may go on in the background after the call above returns. ASYNC here
        // means it was still unfinished after 5 seconds, which counts as a failure just like an
        // explicit one.
        const auto result =
            gst_element_get_state(pipeline_.get(), nullptr, nullptr, StateChangeTimeout);
        if (result == GST_STATE_CHANGE_FAILURE || result == GST_STATE_CHANGE_ASYNC) {
            throw std::runtime_error(PendingError("the recording did not start"));
        }
    }

    // Ends the stream and waits until the muxer has written the file's index.
    void Finish() {
        // The end-of-stream event travels down from the source, so sound still held in the encoder
        // is written out before the muxer closes the file.
        gst_element_send_event(pipeline_.get(), gst_event_new_eos());
        GstBus* bus = gst_element_get_bus(pipeline_.get());
        // Waiting for errors as well as the end of the stream lets a broken pipeline report at
        // once instead of using up the 5 seconds. Null means that neither came in time.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, FinishTimeout, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        gst_object_unref(bus);
        if (message == nullptr) throw std::runtime_error("the recording did not finish in time");
        const bool failed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        const std::string text = failed ? ErrorText(message) : "";
        gst_message_unref(message);
        // Going to NULL makes the sink close the file, so this must come before FinishRecording
        // reads it. It is done for a failed recording too, before the exception leaves.
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        if (failed) throw std::runtime_error(text);
    }

private:
    struct Unref {
        void operator()(GstElement* element) const { gst_object_unref(element); }
    };

    // The pipeline takes ownership of the element, so the returned pointer is borrowed and valid
    // only while the pipeline lives. A missing plugin shows up here, with the factory's name in
    // the message.
    GstElement* Add(const char* factory) {
        GstElement* element = gst_element_factory_make(factory, nullptr);
        if (element == nullptr) {
            throw std::runtime_error(std::string("the GStreamer element ") + factory +
                                     " is not installed");
        }
        gst_bin_add(GST_BIN(pipeline_.get()), element);
        return element;
    }

    // The first error the pipeline reported, else `fallback`.
    std::string PendingError(const char* fallback) {
        GstBus* bus = gst_element_get_bus(pipeline_.get());
        // This pop does not wait: it finds only an error already on the bus. Its text is appended
        // to the fallback, as in "the recording could not start: ...".
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (message == nullptr) return fallback;
        std::string text = std::string(fallback) + ": " + ErrorText(message);
        gst_message_unref(message);
        return text;
    }

    std::unique_ptr<GstElement, Unref> pipeline_;
};

// Whoever receives this is responsible for deleting File, because dropping Recording stops the
// pipeline but leaves the file behind.
struct LinuxAudioRecorder::StartedRecording {
    std::shared_ptr<Pipeline> Recording;
    std::filesystem::path File;
};

// What one recorder records with: shared with a start running on the thread pool.
struct LinuxAudioRecorder::State {
    State(std::ostream& console, Options options)
        : Console(console), Settings(std::move(options)) {}

    std::filesystem::path Folder() const {
        return Settings.Folder.empty() ? Runtime::XdgFolders::RuntimeDir() / FolderName
                                       : Settings.Folder;
    }

    // Ends the recording in progress, if any, and deletes its file; a start still running is
    // dropped when it ends.
    void Discard() noexcept {
        // Raised before anything is released, so a start waiting on the pool no longer matches
        // when it resumes.
        ++Generation;
        try {
            Recording.reset();
        } catch (const std::exception& error) {
            Console << "Could not cancel the recording: " << error.what() << std::endl;
        }
        // The pipeline is released first, so the sink has normally stopped writing by the time its
        // file is removed.
        if (File) DeleteQuietly(*File);
        File.reset();
    }

    // Only a reference: the stream must outlive the recorder and also a start still running, which
    // writes to it after its wait.
    std::ostream& Console;
    Options Settings;
    std::shared_ptr<Pipeline> Recording;
    std::optional<std::filesystem::path> File;
    // Counts the starts, stops and cancels: a start applies only while it is the latest.
    std::uint64_t Generation = 0;
};

// Blocking: waits for the muxer to finish, reads the file and deletes it, whatever happened.
LinuxAudioRecorder::FinishedRecording LinuxAudioRecorder::FinishRecording(
    std::shared_ptr<Pipeline> pipeline, const std::filesystem::path& path) {
    FinishedRecording finished;
    try {
        pipeline->Finish();
        // Drops only this function's share; StopAsync and its task still hold the pipeline. The
        // file is complete anyway, because Finish has already set the state to NULL.
        pipeline.reset();
        finished.Bytes = ReadFile(path);
    } catch (const std::exception& error) {
        finished.Error = error.what();
    }
    DeleteQuietly(path);
    return finished;
}

// Blocking: probes for a capture device, makes the private file and starts the pipeline; leaves
// nothing behind when it fails.
LinuxAudioRecorder::StartedRecording LinuxAudioRecorder::StartRecording(
    Source source, const std::filesystem::path& folder) {
    if (!InitGStreamer()) throw std::runtime_error("GStreamer could not be initialised");
    // Both checks come before the file is made, so their failures need no cleanup. The test tone
    // skips the probe and so works without a capture device.
    if (source == Source::Microphone && !HasCaptureDevice()) {
        throw MicrophoneAccessException(PermissionRefusedText);
    }
    StartedRecording started;
    started.File = CreatePrivateFile(folder);
    try {
        started.Recording = std::make_shared<Pipeline>(source, started.File);
        started.Recording->Play();
    } catch (...) {
        // The pipeline is stopped before its file is deleted, and the first exception goes on to
        // the caller. Recording is still null if the constructor was what failed.
        started.Recording.reset();
        DeleteQuietly(started.File);
        throw;
    }
    return started;
}

LinuxAudioRecorder::LinuxAudioRecorder(std::ostream& console) : LinuxAudioRecorder(console, {}) {}

LinuxAudioRecorder::LinuxAudioRecorder(std::ostream& console, Options options)
    : state_(std::make_shared<State>(console, std::move(options))) {}

// A start still running keeps the state alive by its own shared pointer, sees the raised counter
// and deletes its file itself.
LinuxAudioRecorder::~LinuxAudioRecorder() {
    state_->Discard();
}

// Says nothing about a microphone: a missing one is reported only when a recording starts.
bool LinuxAudioRecorder::IsAvailable() const {
    return InitGStreamer() && HasFactory("avenc_aac") && HasFactory("mp4mux");
}

std::filesystem::path LinuxAudioRecorder::RecordingFolder() const {
    return state_->Folder();
}

Runtime::Task<> LinuxAudioRecorder::StartAsync() {
    return StartAsync(state_);
}

Runtime::Task<> LinuxAudioRecorder::StartAsync(std::shared_ptr<State> state) {
    // A recording still running is dropped: one recording at a time.
    state->Discard();
    // Read after Discard has raised the counter, so this start holds the newest number. The first
    // start holds 1; a cancel during the wait makes it 2, and the comparison below then drops the
    // recording.
    const std::uint64_t generation = state->Generation;
    // The task is made in a statement of its own: a lambda temporary inside the awaited
    // expression is destroyed twice by this compiler's coroutines.
    auto starting = Runtime::ThreadPool::Shared().RunAsync(
        [source = state->Settings.AudioSource, folder = state->Folder()] {
            return StartRecording(source, folder);
        });
    StartedRecording started;
    try {
        // An exception thrown on the pool comes out here. It is logged and passed on even if the
        // start has been overtaken meanwhile.
        started = co_await starting;
    } catch (const std::exception& error) {
        state->Console << "Could not start the recording: " << error.what() << std::endl;
        throw;
    }
    if (generation != state->Generation) {
        // Overtaken by a cancel, a stop or another start: this recording is not wanted.
        started.Recording.reset();
        DeleteQuietly(started.File);
        co_return;
    }
    // Nothing suspends between the comparison above and these assignments, so no other call on the
    // driving thread can slip in between.
    state->Recording = std::move(started.Recording);
    state->File = std::move(started.File);
    state->Console << "Recording started" << std::endl;
}

std::filesystem::path LinuxAudioRecorder::CreatePrivateFile(const std::filesystem::path& folder) {
    Runtime::XdgFolders::EnsurePrivateFolder(folder);
    // A folder made beforehand by someone else (the runtime folder may be the shared temporary
    // one) is not used.
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
    // test. The mask 077 selects the group and other permissions: 0700 gives 0 and passes, 0750
    // gives 050 and is refused.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        throw std::runtime_error("the recording folder is not private");
    }
    auto path = folder / (FilePrefix + Runtime::Guid::NewGuid().ToString() + FileExtension);
    // O_EXCL makes the call fail if the name already exists, so an existing file is never reused.
    // The descriptor is closed straight away because the sink opens the file by its path.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                            S_IRUSR | S_IWUSR);
    if (file < 0) {
        throw std::system_error(errno, std::generic_category(), "the recording file");
    }
    ::close(file);
    return path;
}

Runtime::Task<std::optional<NativeRecordingResult>> LinuxAudioRecorder::StopAsync() {
    // The coroutine keeps its own share of the state, since the recorder may be destroyed while
    // the pool finishes the file.
    const auto state = state_;
    ++state->Generation;  // a start still running is not wanted any more
    if (!state->Recording || !state->File) co_return std::nullopt;
    // Pipeline and path leave the state before the wait. A start or cancel arriving meanwhile then
    // finds nothing to discard and cannot delete the file still being read.
    std::shared_ptr<Pipeline> pipeline = std::move(state->Recording);
    std::filesystem::path path = *state->File;
    state->File.reset();

    // The task is made in a statement of its own: a lambda temporary inside the awaited
    // expression is destroyed twice by this compiler's coroutines.
    auto finishing = Runtime::ThreadPool::Shared().RunAsync(
        [pipeline, path] { return FinishRecording(pipeline, path); });
    auto finished = co_await finishing;
    if (!finished.Error.empty()) {
        state->Console << "Could not stop the recording: " << finished.Error << std::endl;
    }
    // A failed finish looks to the caller like no recording at all: nullopt, with the reason only
    // on the console.
    if (!finished.Bytes) co_return std::nullopt;

    state->Console << "Recording stopped: " << finished.Bytes->size() << " bytes" << std::endl;
    NativeRecordingResult result;
    result.AudioData = std::move(*finished.Bytes);
    co_return result;
}

// All the work is done before this returns, on the calling thread. The line is printed even when
// nothing was being recorded.
Runtime::Task<> LinuxAudioRecorder::CancelAsync() {
    state_->Discard();
    state_->Console << "Recording cancelled" << std::endl;
    return Runtime::CompletedTask();
}

}  // namespace Velmora::Host::Linux
