/*
 * Exercises logging from the logger call to the sink: level filtering by category prefix, a
 * separate minimum for each sink, message templates, attached exceptions, typed loggers from the
 * service container and failures of background tasks. Most tests share a fixture in which a
 * LoggerFactory already feeds a RecordingSink, and they compare the recorded entries with the
 * expected ones. The template test calls the formatter directly, and the last test writes a real
 * file through spdlog and inspects its text and permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/di/ServiceCollection.h"
#include "runtime/di/ServiceResolutionException.h"
#include "runtime/logging/ILogger.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/logging/SpdlogSink.h"
#include "runtime/logging/TaskExceptionLogging.h"
#include "runtime/tasks/Task.h"
#include "runtime/tasks/TaskCanceledException.h"

namespace Velmora::Runtime {
namespace {

// Keeps a copy of each entry it receives, guarded by a mutex so that writing and reading may
// happen on different threads.
class RecordingSink : public ILogSink {
public:
    void Write(const LogEntry& entry) override {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    // Returns a copy made under the lock, so the caller can walk it while further entries arrive.
    std::vector<LogEntry> Entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        // Entries() takes the lock itself. Holding mutex_ here as well would deadlock, because
        // std::mutex is not recursive.
        for (const LogEntry& entry : Entries()) messages.push_back(entry.Message);
        return messages;
    }

private:
    std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// Fails on each entry, to show that one faulty sink does not disturb the others.
class ThrowingSink : public ILogSink {
public:
    void Write(const LogEntry&) override { throw std::runtime_error("sink is broken"); }
};

class LoggingTest : public testing::Test {
protected:
    // The body runs after both members below are initialized, so the sink already exists. It is
    // added without a minimum of its own, which leaves filtering to the factory's rules.
    LoggingTest() { factory.AddSink(sink); }

    LoggerFactory factory;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

struct FilterCase {
    // Becomes part of the generated test name, so it must be unique and consist of letters and
    // digits.
    const char* Name;
    const char* Category;
    LogLevel Level;
    bool Written;
};

// Rules: default Information; "Velmora::UI" at Debug; "velmora::ui::chat" (any case) at
// Warning; "Velmora::Noisy" silenced.
class CategoryFilterTest : public LoggingTest, public testing::WithParamInterface<FilterCase> {};

// Velmora::UI::Chat::Chat matches both the 11-character rule at Debug and the 17-character rule at
// Warning. The longer one decides, so Information is dropped and Warning is written.
TEST_P(CategoryFilterTest, LongestMatchingPrefixDecides) {
    factory.SetMinimumLevel("Velmora::UI", LogLevel::Debug);
    factory.SetMinimumLevel("velmora::ui::chat", LogLevel::Warning);
    factory.SetMinimumLevel("Velmora::Noisy", LogLevel::None);
    auto logger = factory.CreateLogger(GetParam().Category);

    logger->Log(GetParam().Level, "entry");

    EXPECT_EQ(sink->Entries().size(), GetParam().Written ? 1u : 0u);
    // IsEnabled must agree with what Log really did, since callers may use it to skip costly work.
    EXPECT_EQ(logger->IsEnabled(GetParam().Level), GetParam().Written);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CategoryFilterTest,
    testing::Values(
        FilterCase{"DefaultDropsDebug", "Velmora::Host::App", LogLevel::Debug, false},
        FilterCase{"DefaultKeepsInformation", "Velmora::Host::App", LogLevel::Information, true},
        FilterCase{"PrefixLowersMinimum", "Velmora::UI::Shell::NavMenu", LogLevel::Debug, true},
        FilterCase{"PrefixStillDropsTrace", "Velmora::UI::Shell::NavMenu", LogLevel::Trace, false},
        FilterCase{"LongerPrefixWinsAndIgnoresCase", "Velmora::UI::Chat::Chat",
                   LogLevel::Information, false},
        FilterCase{"LongerPrefixKeepsWarning", "Velmora::UI::Chat::Chat", LogLevel::Warning, true},
        FilterCase{"NoneSilencesEvenCritical", "Velmora::Noisy::Thing", LogLevel::Critical, false},
        FilterCase{"NoneIsNeverALevelToWrite", "Velmora::Host::App", LogLevel::None, false}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.Name; });

// A logger created earlier must follow the factory's current rules and sinks, not those present at
// its creation. The first debug entry falls below the default minimum and is lost for good.
TEST_F(LoggingTest, RulesAndSinksAddedLaterApplyToExistingLoggers) {
    auto logger = factory.CreateLogger("Velmora::Host::App");
    logger->LogDebug("before");
    factory.SetMinimumLevel(LogLevel::Debug);
    logger->LogDebug("after");

    auto reporter = std::make_shared<RecordingSink>();
    // The new sink has its own minimum of Error, which applies on top of the factory's rules.
    factory.AddSink(reporter, LogLevel::Error);
    logger->LogError("failure");

    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"after", "failure"}));
    EXPECT_EQ(reporter->Messages(), std::vector<std::string>{"failure"});
}

TEST_F(LoggingTest, EachSinkReceivesTheLevelsItChose) {
    // As the error reporter does: breadcrumbs from Information, events from Error.
    factory.RemoveSink(sink);
    auto breadcrumbs = std::make_shared<RecordingSink>();
    auto events = std::make_shared<RecordingSink>();
    // Stands ahead of the two recorders. Its exception must neither reach the caller of Log nor
    // keep the recorders from getting the entry.
    factory.AddSink(std::make_shared<ThrowingSink>());
    factory.AddSink(breadcrumbs, LogLevel::Information);
    factory.AddSink(events, LogLevel::Error);
    // With the factory open to Trace, only the sinks' own minimums still filter: of the six levels
    // sent, four reach breadcrumbs and two reach events.
    factory.SetMinimumLevel(LogLevel::Trace);
    auto logger = factory.CreateLogger("Velmora::Host::App");

    for (LogLevel level : {LogLevel::Trace, LogLevel::Debug, LogLevel::Information,
                           LogLevel::Warning, LogLevel::Error, LogLevel::Critical}) {
        logger->Log(level, std::string(LogLevelName(level)));
    }

    EXPECT_EQ(breadcrumbs->Messages(),
              (std::vector<std::string>{"Information", "Warning", "Error", "Critical"}));
    EXPECT_EQ(events->Messages(), (std::vector<std::string>{"Error", "Critical"}));
}

TEST(LogTemplateTest, HolesTakeTheArgumentsInOrder) {
    // The arguments are taken by value because fmt::make_format_args needs lvalues that live until
    // formatting is done.
    auto format = [](std::string_view messageTemplate, auto... args) {
        return FormatLogMessage(messageTemplate, fmt::make_format_args(args...));
    };
    EXPECT_EQ(format("Hello {}", "there"), "Hello there");
    EXPECT_EQ(format("User {UserId} signed in {Count} times", 42, 3), "User 42 signed in 3 times");
    // Names in holes are for the reader: arguments are matched by position, so the repeated name
    // takes 1 and then 2.
    EXPECT_EQ(format("{A} and {A}", 1, 2), "1 and 2");
    EXPECT_EQ(format("{{literal}} {Value}", std::string("v")), "{literal} v");
    EXPECT_EQ(format("{Elapsed:.2f} ms", 3.14159), "3.14 ms");
    // A number after a comma is a field width: 5 aligns right and -5 aligns left, both padding to
    // five characters.
    EXPECT_EQ(format("[{Name,5}] [{Name,-5}]", "ab", "cd"), "[   ab] [cd   ]");
    // Unpaired braces are copied as they are, whereas fmt itself would reject such a format
    // string.
    EXPECT_EQ(format("no holes, stray } and { kept"), "no holes, stray } and { kept");
    // Too few arguments: the entry is still written, with its template.
    EXPECT_NE(format("{A} {B}", 1).find("{A} {B}"), std::string::npos);
}

TEST_F(LoggingTest, EntryCarriesCategoryTemplateAndException) {
    auto logger = factory.CreateLogger("Velmora::Host::App");
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // std::current_exception must be taken inside the handler; outside it there is nothing to
        // capture.
        logger->LogError(std::current_exception(), "Saving {File} failed", "state.json");
    }

    ASSERT_EQ(sink->Entries().size(), 1u);
    // Copied on purpose: Entries() returns a temporary vector, so a reference to its element would
    // dangle after this statement.
    const LogEntry entry = sink->Entries()[0];
    EXPECT_EQ(entry.Level, LogLevel::Error);
    EXPECT_EQ(entry.Category, "Velmora::Host::App");
    EXPECT_EQ(entry.MessageTemplate, "Saving {File} failed");
    EXPECT_EQ(entry.Message, "Saving state.json failed");
    EXPECT_EQ(ExceptionMessage(entry.Exception), "disk full");
}

// An empty type that exists for its name, which becomes the logger's category, anonymous namespace
// included.
class ChatComponent {};

// Without a registered factory, the optional lookup gives null and the required one throws.
// Registering ILoggerFactory alone is enough for typed loggers; ILogger itself is not registered.
TEST_F(LoggingTest, ContainerServesTypedLoggersOnceAFactoryIsRegistered) {
    ServiceCollection withoutLogging;
    auto bare = withoutLogging.BuildServiceProvider();
    EXPECT_EQ(bare->GetService<ILogger<ChatComponent>>(), nullptr);
    EXPECT_THROW(bare->GetRequiredService<ILogger<ChatComponent>>(), ServiceResolutionException);

    ServiceCollection services;
    // The empty deleter keeps the container from destroying the factory, which is a member of the
    // fixture.
    services.AddSingleton<ILoggerFactory>(std::shared_ptr<LoggerFactory>(&factory, [](auto*) {}));
    auto root = services.BuildServiceProvider();
    root->GetRequiredService<ILogger<ChatComponent>>()->LogWarning("typed");

    ASSERT_EQ(sink->Entries().size(), 1u);
    EXPECT_EQ(sink->Entries()[0].Category,
              "Velmora::Runtime::(anonymous namespace)::ChatComponent");
}

TEST_F(LoggingTest, FireAndForgetFailuresAreLoggedOnceInstalled) {
    InstallTaskExceptionLogging(factory);
    // Both tasks are already finished when handed over, so the check needs no waiting. The failed
    // one gives an entry and the cancelled one gives none.
    FireAndForget(FromException<void>(std::make_exception_ptr(std::runtime_error("boom"))),
                  "state save");
    FireAndForget(FromCanceled<int>(), "cancelled work");
    // Removes the handler before the fixture's factory goes away, so later tests do not run with
    // it installed.
    SetUnobservedTaskExceptionHandler(nullptr);

    ASSERT_EQ(sink->Entries().size(), 1u);
    const LogEntry entry = sink->Entries()[0];
    EXPECT_EQ(entry.Level, LogLevel::Error);
    EXPECT_EQ(entry.Category, kBackgroundWorkLogCategory);
    EXPECT_EQ(entry.Message, "Background work state save failed");
    EXPECT_EQ(ExceptionMessage(entry.Exception), "boom");
}

TEST(SpdlogSinkTest, FileSinkWritesPrivateLinesWithLevelCategoryAndException) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-log-" + std::to_string(::getpid()));
    // Neither folder exists yet, so the sink has to create the missing parents itself.
    std::filesystem::path file = folder / "logs" / "client.log";
    {
        // The inner scope ends the factory's life before the file is read.
        LoggerFactory factory;
        factory.AddSink(SpdlogSink::File(file));
        auto logger = factory.CreateLogger("Velmora::Host::App");
        logger->LogWarning(std::make_exception_ptr(std::runtime_error("timeout")),
                           "Update check failed after {Seconds} s", 10);
        // Pushes buffered lines out to the file, so the check does not depend on when the sink
        // would write them.
        factory.Flush();
    }

    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Searches instead of comparing the whole text, so whatever precedes the level is ignored. The
    // exception's message must follow on a line of its own.
    EXPECT_NE(
        text.str().find("[warning] Velmora::Host::App: Update check failed after 10 s\ntimeout\n"),
        std::string::npos)
        << text.str();
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask leaves only the permission bits; 0600 means read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Velmora::Runtime
