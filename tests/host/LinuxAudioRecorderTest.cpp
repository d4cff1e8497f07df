/*
 * Records the built-in test tone through a real recorder and checks the bytes handed back, the
 * files on disk and the console text. The fixture gives each test its own folder, and the run loop
 * drives the recorder's tasks to their end. Record leaves a recording running, so a test goes on
 * to stop it, cancel it or start another over it. FilesLeft then shows whether the temporary file
 * is gone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "host/linux/LinuxAudioRecorder.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"

namespace Velmora::Host::Linux {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What an MP4 file says of its first audio track.
struct AudioTrack {
    bool IsMp4 = false;
    bool IsAac = false;
    int Channels = 0;
    int SampleRate = 0;
};

// Gives the offset from the start of `bytes`, not from `from`, or npos when the text is absent.
// `from` must not lie past the end.
std::size_t Find(const std::vector<std::uint8_t>& bytes, std::string_view text,
                 std::size_t from = 0) {
    const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                text.begin(), text.end());
    return at == bytes.end() ? std::string_view::npos
                             : static_cast<std::size_t>(at - bytes.begin());
}

// Reads two bytes with the high one first, as MP4 stores numbers: 0xAC 0x44 gives 44100. Gives -1
// when the second byte would lie past the end, which no expected value equals.
int Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return at + 1 < bytes.size() ? (bytes[at] << 8) | bytes[at + 1] : -1;
}

// Reads the ftyp box and the mp4a sample entry with its esds descriptor (MPEG-4 audio, 0x40).
AudioTrack Inspect(const std::vector<std::uint8_t>& bytes) {
    AudioTrack track;
    // A box starts with a four-byte size followed by its type, so "ftyp" at offset 4 means that it
    // is the very first box.
    track.IsMp4 = Find(bytes, "ftyp") == 4;
    const auto entry = Find(bytes, "mp4a");
    if (entry == std::string_view::npos) return track;
    // Offsets count from the type text: 4 bytes of type, 8 of sample entry header and 8 reserved
    // put the channel count at 20. The rate at 28 is a 16.16 fixed-point number, so its first two
    // bytes are the whole hertz.
    track.Channels = Read16(bytes, entry + 20);
    track.SampleRate = Read16(bytes, entry + 28);
    const auto esds = Find(bytes, "esds", entry);
    for (auto at = esds; esds != std::string_view::npos && at + 6 < bytes.size() && at < esds + 64;
         ++at) {
        // DecoderConfigDescriptor (tag 4), its length in one or four bytes, then the object type.
        if (bytes[at] == 0x04 && (bytes[at + 2] == 0x40 || bytes[at + 5] == 0x40)) {
            track.IsAac = true;
        }
    }
    return track;
}

class LinuxAudioRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart. The folder itself is not created
        // here, so the recorder has to make it, and its mode can be checked.
        folder = fs::temp_directory_path() /
                 ("recorder-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
                 "recordings";
        fs::remove_all(folder.parent_path());
        recorder = std::make_unique<LinuxAudioRecorder>(
            console, LinuxAudioRecorder::Options{LinuxAudioRecorder::Source::TestTone, folder});
    }
    void TearDown() override {
        recorder.reset();
        fs::remove_all(folder.parent_path());
    }

    template <class T>
    T Run(const Runtime::Task<T>& task) {
        // An exception from the task comes out of this call, which the tests of failing starts
        // rely on.
        return loop.RunUntilComplete(task, 20s);
    }

    // Lets the test tone play for a short while.
    void Record(std::chrono::milliseconds length) {
        Run(recorder->StartAsync());
        Run(Runtime::Delay(length));
    }

    // A folder that was never made counts as empty; iterating it would throw.
    std::vector<fs::path> FilesLeft() const {
        std::vector<fs::path> files;
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        }
        return files;
    }

    Runtime::RunLoopDispatcher loop;
    std::ostringstream console;
    fs::path folder;
    std::unique_ptr<LinuxAudioRecorder> recorder;
};

TEST_F(LinuxAudioRecorderTest, RecordsAacInMp4MonoAt44100IntoAPrivateFileThatIsDeleted) {
    ASSERT_TRUE(recorder->IsAvailable());
    Record(400ms);

    // The file has to be looked at before the stop, which deletes it.
    const auto files = FilesLeft();
    ASSERT_EQ(files.size(), 1U);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700);
    ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);

    const auto result = Run(recorder->StopAsync());
    ASSERT_TRUE(result.has_value()) << console.str();
    EXPECT_EQ(result->MimeType, "audio/mp4");
    EXPECT_EQ(result->FileName, "recording.m4a");
    const auto track = Inspect(result->AudioData);
    EXPECT_TRUE(track.IsMp4);
    EXPECT_TRUE(track.IsAac);
    EXPECT_EQ(track.Channels, 1);
    EXPECT_EQ(track.SampleRate, 44100);
    EXPECT_TRUE(FilesLeft().empty());
    EXPECT_NE(console.str().find("Recording stopped: " + std::to_string(result->AudioData.size()) +
                                 " bytes"),
              std::string::npos);

    // Nothing is left to hand over a second time.
    EXPECT_FALSE(Run(recorder->StopAsync()).has_value());
}

TEST_F(LinuxAudioRecorderTest, CancelDeletesTheRecordingAndIsHarmlessWhenIdle) {
    Run(recorder->CancelAsync());
    Record(100ms);
    ASSERT_EQ(FilesLeft().size(), 1U);

    Run(recorder->CancelAsync());

    EXPECT_TRUE(FilesLeft().empty());
    EXPECT_FALSE(Run(recorder->StopAsync()).has_value());
}

TEST_F(LinuxAudioRecorderTest, StartingAgainDropsTheRecordingInProgress) {
    Record(50ms);
    Record(200ms);
    // Two starts but one file: the second start has deleted the first recording's file.
    EXPECT_EQ(FilesLeft().size(), 1U);

    EXPECT_TRUE(Run(recorder->StopAsync()).has_value());
    EXPECT_TRUE(FilesLeft().empty());
}

// The device probe and the pipeline's start (up to seconds) leave the UI thread free: the start
// ends later, and a cancel or stop meanwhile leaves nothing recording.
TEST_F(LinuxAudioRecorderTest, TheStartRunsOffTheCallingThreadAndACancelMeanwhileWins) {
    auto start = recorder->StartAsync();
    EXPECT_FALSE(start.IsCompleted()) << "the start waited on the calling thread";
    Run(start);
    EXPECT_EQ(FilesLeft().size(), 1U);
    Run(recorder->CancelAsync());

    // The stop or cancel is issued before the loop has run the start to its end. The overtaken
    // start must still complete without throwing, since Run would pass the exception on.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped while starting" : "cancelled while starting");
        auto overtaken = recorder->StartAsync();
        if (stop) {
            EXPECT_FALSE(Run(recorder->StopAsync()).has_value());
        } else {
            Run(recorder->CancelAsync());
        }
        Run(overtaken);
        EXPECT_TRUE(FilesLeft().empty());
        EXPECT_FALSE(Run(recorder->StopAsync()).has_value());
    }
}

TEST_F(LinuxAudioRecorderTest, AStartThatCannotRecordFailsAndLeavesNothing) {
    // The folder's place is taken by a file, so no recording file can be made.
    fs::create_directories(folder.parent_path());
    { std::ofstream(folder) << "not a folder"; }

    EXPECT_ANY_THROW(Run(recorder->StartAsync()));
    EXPECT_NE(console.str().find("Could not start the recording: "), std::string::npos);
    EXPECT_FALSE(Run(recorder->StopAsync()).has_value());
}

TEST_F(LinuxAudioRecorderTest, AFolderOthersCanReadIsNotUsed) {
    fs::create_directories(folder);
    // Mode 0750: the group may list and enter the folder, which is enough for the start to be
    // refused.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    EXPECT_ANY_THROW(Run(recorder->StartAsync()));
    EXPECT_TRUE(FilesLeft().empty());
}

}  // namespace
}  // namespace Velmora::Host::Linux
