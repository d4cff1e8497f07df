#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json.hpp>

#include <atomic>
#include <sstream>

#include "HostTestSupport.h"
#include "host/errorreporting/ErrorReportingClient.h"
#include "host/errorreporting/ErrorReportingLogSink.h"
#include "host/errorreporting/HttpErrorEventTransport.h"
#include "host/errorreporting/SecretScrubber.h"
#include "runtime/logging/LoggerFactory.h"
#include "support/LoopbackServer.h"

namespace Velmora::Host::ErrorReporting {
namespace {

using Testing::ReadFile;

std::vector<boost::json::object> Events(const std::filesystem::path& log) {
    std::vector<boost::json::object> events;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        events.push_back(boost::json::parse(line).as_object());
    }
    return events;
}

class ErrorReportingTest : public ::testing::Test {
protected:
    std::shared_ptr<ErrorReportingClient> NewClient(
        std::size_t maxLogBytes = 1024 * 1024, std::string endpoint = {},
        std::shared_ptr<IErrorEventTransport> transport = nullptr) {
        ErrorReportingOptions options;
        options.Release = "velmora-desktop@1.0.0";
        options.Environment = "test";
        options.Endpoint = std::move(endpoint);
        options.LogFile = LogFile();
        options.MaxLogBytes = maxLogBytes;
        return std::make_shared<ErrorReportingClient>(options, std::move(transport));
    }
    std::filesystem::path LogFile() const { return folder / "reports/error-reports.log"; }

    Testing::TempFolder folder;
};

TEST_F(ErrorReportingTest, EventsGoToAPrivateLogWithScopeTagsAndExtras) {
    auto client = NewClient();
    client->SetUser("user-42");
    client->AddBreadcrumb("navigation", "opened chat", ErrorLevel::Info);
    client->CaptureMessage("sync stalled", ErrorLevel::Warning, {{"area", "sync"}},
                           {{"attempt", "3"}, {"retried", true}});
    client->CaptureException(std::make_exception_ptr(std::out_of_range("index 7")));
    client->Flush();

    const auto events = Events(LogFile());
    ASSERT_EQ(events.size(), 2u);
    const auto& message = events[0];
    EXPECT_EQ(message.at("level"), "warning");
    EXPECT_EQ(message.at("message"), "sync stalled");
    EXPECT_EQ(message.at("tags"), (boost::json::object{{"area", "sync"}}));
    EXPECT_EQ(message.at("extra"), (boost::json::object{{"attempt", "3"}, {"retried", true}}));
    EXPECT_EQ(message.at("user"), (boost::json::object{{"id", "user-42"}}));
    EXPECT_EQ(message.at("release"), "velmora-desktop@1.0.0");
    EXPECT_EQ(message.at("breadcrumbs").as_array().size(), 1u);
    EXPECT_EQ(message.at("session"), events[1].at("session"));
    EXPECT_EQ(events[1].at("exception"),
              (boost::json::object{{"type", "std::out_of_range"}, {"value", "index 7"}}));

    struct stat info {};
    ::stat(LogFile().c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::stat(LogFile().parent_path().c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ErrorReportingTest, TheLogStaysWithinItsBound) {
    auto client = NewClient(4096);
    for (int index = 0; index < 100; ++index) {
        client->CaptureMessage("event " + std::to_string(index), ErrorLevel::Error);
    }
    client->Flush();
    EXPECT_LE(std::filesystem::file_size(LogFile()), 4096u);
    EXPECT_LE(std::filesystem::file_size(LogFile().string() + ".1"), 4096u);
    EXPECT_EQ(Events(LogFile()).back().at("message"), "event 99");
}

TEST_F(ErrorReportingTest, TheLoggingBridgeMakesBreadcrumbsAndEventsByLevel) {
    auto client = NewClient();
    Runtime::LoggerFactory logging;
    logging.SetMinimumLevel(Runtime::LogLevel::Trace);
    logging.AddSink(std::make_shared<ErrorReportingLogSink>(client));
    auto logger = logging.CreateLogger("Velmora::Tests");
    logger->LogDebug("not kept");
    logger->LogInformation("page {Page} opened", "chat");
    logger->LogWarning("slow answer");
    logger->LogError("sending failed");
    logger->LogCritical("gave up");
    client->Flush();

    const auto events = Events(LogFile());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("level"), "error");
    EXPECT_EQ(events[0].at("logger"), "Velmora::Tests");
    EXPECT_EQ(events[1].at("level"), "fatal");
    const auto& crumbs = events[1].at("breadcrumbs").as_array();
    ASSERT_EQ(crumbs.size(), 3u);
    EXPECT_EQ(crumbs[0].at("message"), "page {Page} opened");
    EXPECT_EQ(crumbs[1].at("level"), "warning");
}

// No token, password or server answer reaches an event, whichever way it was handed over.
TEST_F(ErrorReportingTest, CredentialsAndServerAnswersNeverReachAnEvent) {
    const std::string token =
        "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1c2VyLTEiLCJlbWFpbCI6ImFAYi5jIn0.c2lnbmF0dXJlLXNpZw";
    const std::string serverBody = R"({"error":"account locked for ann@example.org"})";
    auto client = NewClient();
    Runtime::LoggerFactory logging;
    logging.AddSink(std::make_shared<ErrorReportingLogSink>(client));
    auto logger = logging.CreateLogger("Velmora::Tests");
    logger->LogInformation("signed in with {Token}", token);
    logger->LogError("sign-in refused: {Body}", serverBody);
    logger->LogError(std::make_exception_ptr(std::runtime_error("refresh with " + token)),
                     "refresh failed");
    client->CaptureMessage(
        "Authorization: Bearer abc.def-ghi password=hunter2 "
        R"({"refreshToken":"r-123","password":"pw 1"})",
        ErrorLevel::Error, {{"token", "t-9"}}, {{"header", "Bearer xyz"}});
    client->Flush();

    const auto text = ReadFile(LogFile());
    for (const std::string& secret :
         {token, std::string("ann@example.org"), std::string("account locked"),
          std::string("hunter2"), std::string("r-123"), std::string("pw 1"),
          std::string("abc.def-ghi"), std::string("xyz"), std::string("t-9")}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(Events(LogFile()).size(), 3u);
}

TEST(SecretScrubberTest, KeepsOrdinaryTextAndBlanksCredentials) {
    const std::pair<const char*, const char*> cases[] = {
        {"page 3 of 7 loaded", "page 3 of 7 loaded"},
        {"version 1.2.3 ready", "version 1.2.3 ready"},
        {"password=secret&user=ann", "password=[redacted]&user=ann"},
        {R"({"accessToken": "a b", "id": 4})", R"({"accessToken": [redacted], "id": 4})"},
        {"Authorization: Bearer x.y", "Authorization: [redacted]"},
        {"Bearer abc", "Bearer [redacted]"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(SecretScrubber::Scrub(input), expected) << input;
    }
}

TEST_F(ErrorReportingTest, EventsArePostedToAConfiguredEndpointInTheBackground) {
    Velmora::Testing::LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> bodies;
    server.Server().Post("/events", [&](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex);
        bodies.push_back(request.body);
    });
    server.Start();
    EXPECT_FALSE(HttpErrorEventTransport::IsAllowedEndpoint("http://reports.example/events"));

    auto client = NewClient(1024 * 1024, server.Url("/events"),
                            std::make_shared<HttpErrorEventTransport>(
                                server.Url("/events"), std::make_shared<Runtime::HttpClient>()));
    client->CaptureMessage("sync stalled", ErrorLevel::Error);
    client->Flush();

    std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(boost::json::parse(bodies[0]).at("message"), "sync stalled");
}

}  // namespace
}  // namespace Velmora::Host::ErrorReporting
