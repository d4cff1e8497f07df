// The desktop's colour scheme read from a stand-in settings portal on the test's private session
// bus (run-with-keyring.sh --no-keyring: a bus that starts no service by itself).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "MainContextTest.h"
#include "host/linux/DesktopColorScheme.h"

namespace Velmora::Host::Linux {
namespace {

// The stand-in portal (tests/support/settings-portal), driven through its standard input.
class StandInPortal {
public:
    // Starts the process and blocks until it prints "ready", so that a test does not query the
    // portal before it can answer.
    explicit StandInPortal(std::vector<std::string> options) {
        const char* binary = std::getenv("VELMORA_SETTINGS_PORTAL");
        if (binary == nullptr) throw std::runtime_error("VELMORA_SETTINGS_PORTAL is not set");
        // The array borrows the strings of options, which live until the constructor returns, and
        // must end with a null pointer for g_subprocess_newv.
        std::vector<const gchar*> argv{binary};
        for (const auto& option : options) argv.push_back(option.c_str());
        argv.push_back(nullptr);
        GError* error = nullptr;
        process_ = g_subprocess_newv(argv.data(),
                                     static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                                                   G_SUBPROCESS_FLAGS_STDOUT_PIPE),
                                     &error);
        if (process_ == nullptr) throw std::runtime_error(error->message);
        output_ = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
        Expect("ready");
    }
    // Closing the input tells the process that no more commands come. Waiting for its exit keeps
    // it from answering on the bus during the next test.
    ~StandInPortal() {
        g_output_stream_close(g_subprocess_get_stdin_pipe(process_), nullptr, nullptr);
        g_subprocess_wait(process_, nullptr, nullptr);
        g_object_unref(output_);
        g_object_unref(process_);
    }

    // Sends one command; returns once its signal is on the bus.
    void Send(const std::string& command) {
        const std::string line = command + "\n";
        g_output_stream_write_all(g_subprocess_get_stdin_pipe(process_), line.data(), line.size(),
                                  nullptr, nullptr, nullptr);
        Expect("ok");
    }

private:
    // Blocks for one line of output. At the end of the output GLib returns null, which becomes a
    // readable text so that the exception tells of a portal that has exited.
    void Expect(const std::string& expected) {
        gchar* line = g_data_input_stream_read_line(output_, nullptr, nullptr, nullptr);
        const std::string text = line != nullptr ? line : "(end of output)";
        g_free(line);
        if (text != expected) throw std::runtime_error("the stand-in portal said " + text);
    }

    GSubprocess* process_ = nullptr;
    GDataInputStream* output_ = nullptr;
};

class DesktopColorSchemeTest : public MainContextTest {
protected:
    // Subscribes before StartAsync is called, so the first answer is recorded in changes_ too.
    DesktopColorSchemeTest() {
        subscription_ = scheme_->Changed.Subscribe([this](bool dark) { changes_.push_back(dark); });
    }
    // The subscription goes before the object whose event it listens to. Resetting scheme_ does
    // nothing when a test has already emptied it.
    ~DesktopColorSchemeTest() override {
        subscription_.Reset();
        scheme_.reset();
    }

    // Runs the main context until the start completes, since the answer arrives through it. A test
    // that wants a portal has to start it first.
    bool FirstAnswer() {
        auto first = scheme_->StartAsync();
        IterateUntil([&] { return first.IsCompleted(); });
        return first.Result();
    }

    // An optional, so that a test can destroy the scheme while its calls are pending.
    std::optional<DesktopColorScheme> scheme_{std::in_place};
    std::vector<bool> changes_;
    Runtime::EventSubscription subscription_;
};

TEST_F(DesktopColorSchemeTest, ReadsTheSchemeAndFollowsItsChanges) {
    StandInPortal portal({"--color-scheme", "1"});
    EXPECT_TRUE(FirstAnswer());
    EXPECT_EQ(changes_, std::vector<bool>{true});

    // Another appearance setting changing is not the colour scheme; "no preference" is light.
    portal.Send("contrast");
    portal.Send("0");
    IterateUntil([&] { return changes_.size() == 2; });
    // After "0" the desktop is already light, so "2" raises no event and only "1" does. The values
    // 1, 0, 2, 1 thus give three changes: dark, light, dark.
    portal.Send("2");
    portal.Send("1");
    IterateUntil([&] { return changes_.size() == 3; });
    EXPECT_EQ(changes_, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(scheme_->PrefersDark());
}

TEST_F(DesktopColorSchemeTest, AskAnOlderPortalWithItsFirstMethod) {
    StandInPortal portal({"--color-scheme", "1", "--without-read-one"});
    EXPECT_TRUE(FirstAnswer());
    portal.Send("2");
    IterateUntil([&] { return changes_.size() == 2; });
}

TEST_F(DesktopColorSchemeTest, WithoutAPortalTheDesktopIsLightAndNothingIsReported) {
    EXPECT_FALSE(FirstAnswer());
    // Light is also the state before any answer, so there is no change to raise.
    EXPECT_TRUE(changes_.empty());
    EXPECT_FALSE(scheme_->PrefersDark());
}

TEST_F(DesktopColorSchemeTest, DestroyedBeforeThePortalAnswersItLeavesNothingBehind) {
    {
        StandInPortal portal({"--color-scheme", "1"});
        auto first = scheme_->StartAsync();
        scheme_.reset();  // before any answer: the pending calls are cancelled
        IterateUntil([&] { return first.IsCompleted(); });
        EXPECT_FALSE(first.Result());
    }
    // Runs whatever is still queued, without blocking, until nothing is left. A late callback that
    // still used the destroyed scheme would run here.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    EXPECT_TRUE(changes_.empty());
}

}  // namespace
}  // namespace Velmora::Host::Linux
