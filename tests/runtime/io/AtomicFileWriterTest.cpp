/*
 * Exercises replacing a file as a whole: a reader finds the old contents or the new ones, even
 * when the producer throws, the target cannot be written or the writing process is killed. Every
 * test works in its own temporary folder, which the fixture creates and removes. Counting the
 * entries of that folder shows whether a temporary file was left behind.
 */
#include "runtime/io/AtomicFileWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace Velmora::Runtime {
namespace {

namespace fs = std::filesystem;

class AtomicFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array is needed because mkdtemp replaces the X characters in place with the
        // name it chose.
        char pattern[] = "/tmp/velmora-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // A test may stop while the folder is still read-only, and its entries could then not be
        // deleted, so the owner's rights are added back first.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static unsigned Mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0);
        // The mask drops the file type bits and keeps the nine permission bits.
        return info.st_mode & 0777;
    }
    // Counts direct entries, folders included, without descending into them.
    std::size_t EntriesIn(const fs::path& folder) const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path root_;
};

// Neither "a" nor "b" exists beforehand, so Write has to create both, with access for the owner
// alone.
TEST_F(AtomicFileWriterTest, CreatesPrivateFoldersAndAPrivateFile) {
    const fs::path file = root_ / "a" / "b" / "prefs.json";
    AtomicFileWriter::Write(file, std::string_view("{}"));
    EXPECT_EQ(Read(file), "{}");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(root_ / "a"), 0700u);
    EXPECT_EQ(Mode(root_ / "a" / "b"), 0700u);
}

TEST_F(AtomicFileWriterTest, ReplacesTheContentsAndLeavesNoTemporaryFile) {
    const fs::path file = root_ / "state.json";
    AtomicFileWriter::Write(file, std::string_view("a much longer first version"));
    // Three bytes replace 27, so any remainder of the longer text would show. The leading zero
    // also proves that the length comes from the span and not from a terminator.
    const std::uint8_t bytes[] = {0, 1, 2};
    AtomicFileWriter::Write(file, std::span<const std::uint8_t>(bytes));
    EXPECT_EQ(Read(file), std::string("\0\1\2", 3));
    EXPECT_EQ(EntriesIn(root_), 1u);
}

TEST_F(AtomicFileWriterTest, WritesContentsHandedOverPieceByPieceOrNoneWhenTheProducerFails) {
    const fs::path file = root_ / "document.bin";
    // The producer receives a write function and may call it repeatedly; the pieces end up in the
    // file in call order.
    AtomicFileWriter::Write(file, [](const AtomicFileWriter::PieceWriter& write) {
        const std::uint8_t first[] = {'a', 'b'};
        const std::uint8_t second[] = {'c'};
        write(first);
        write(second);
    });
    EXPECT_EQ(Read(file), "abc");
    EXPECT_THROW(AtomicFileWriter::Write(file,
                                         [](const AtomicFileWriter::PieceWriter& write) {
                                             const std::uint8_t piece[] = {'x'};
                                             write(piece);
                                             // Throws after one piece was accepted, so "x" must be
                                             // discarded, and the producer's own exception type
                                             // must reach the caller.
                                             throw std::runtime_error("the source failed");
                                         }),
                 std::runtime_error);
    EXPECT_EQ(Read(file), "abc");
    EXPECT_EQ(EntriesIn(root_), 1u);
}

TEST_F(AtomicFileWriterTest, AFailedWriteKeepsTheOldFileAndCleansUp) {
    const fs::path file = root_ / "state.json";
    AtomicFileWriter::Write(file, std::string_view("old"));
    if (geteuid() == 0) {
        // root ignores folder permissions: make the target a folder's name instead.
        const fs::path folderTarget = root_ / "folder";
        fs::create_directory(folderTarget);
        EXPECT_THROW(AtomicFileWriter::Write(folderTarget, std::string_view("new")),
                     std::system_error);
        // The two entries are state.json and the folder itself; a third would be a leftover
        // temporary file.
        EXPECT_EQ(EntriesIn(root_), 2u);
    } else {
        // Without write permission on the folder no new entry can be created in it, while the
        // existing file stays readable.
        fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(AtomicFileWriter::Write(file, std::string_view("new")), std::system_error);
        fs::permissions(root_, fs::perms::owner_all);
        EXPECT_EQ(EntriesIn(root_), 1u);
    }
    EXPECT_EQ(Read(file), "old");
}

// A writer killed at any moment leaves one whole version of the file, never a mix or a stub.
TEST_F(AtomicFileWriterTest, AKilledWriterLeavesAWholeVersion) {
    const fs::path file = root_ / "big.json";
    // One MiB per version makes a write long enough for the kill to have a chance of landing
    // inside it.
    const std::string versionA(1 << 20, 'a');
    const std::string versionB(1 << 20, 'b');
    AtomicFileWriter::Write(file, versionA);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child loops until it is killed, so it does not return into the test runner and run
        // the remaining tests a second time.
        for (;;) {
            AtomicFileWriter::Write(file, versionB);
            AtomicFileWriter::Write(file, versionA);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting until the child is gone ensures that nothing still writes while the file is read and
    // the folder removed.
    waitpid(child, &status, 0);

    const std::string contents = Read(file);
    EXPECT_TRUE(contents == versionA || contents == versionB) << "size " << contents.size();
}

}  // namespace
}  // namespace Velmora::Runtime
