/*
 * Runs the image upload and transcription services over real HTTP against one dev server inside
 * the test process, and checks the default recorder on its own. A service takes its client from
 * SignedInClients, sends to the loopback address and turns the outcome into an answer object, so
 * failures are compared as messages rather than caught as exceptions. The server starts on first
 * use, is reset before each MediaServicesTest and is stopped by the test environment. Tests steer
 * it through its control routes, which force answers and count requests per route.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <unistd.h>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/MediaAnswers.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "shared/models/auth/LoginResponse.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiRoutes.h"
#include "shared/services/ApiUrlBuilder.h"
#include "ui/chat/services/AudioTranscriptionService.h"
#include "ui/chat/services/DefaultNativeAudioRecorder.h"
#include "ui/chat/services/ImageUploadService.h"
#include "ui/chat/services/MediaUploadTexts.h"

namespace Velmora::UI::Shared::Services {
namespace {

using namespace std::chrono_literals;
using Velmora::Shared::Services::ApiRoute;
using Velmora::Shared::Services::ApiRoutes;
namespace Texts = MediaUploadTexts;

// The environment variable wins whenever it is set; otherwise the path compiled in is used.
std::filesystem::path SourceDir() {
    const char* fromTestRunner = std::getenv("VELMORA_SOURCE_DIR");
    return fromTestRunner != nullptr ? fromTestRunner : VELMORA_SOURCE_DIR_DEFAULT;
}

// Builds the key under which the server forces and counts a route: the method, a space, the prefix
// and the unfilled template. Force and Requests must both use it, or a count would look up a
// different route than the one forced.
std::string RouteKey(const ApiRoute& route) {
    return std::string(route.Method) + " /api/v1/" + std::string(route.Template);
}

// The dev server with its test controls, one for the whole executable.
class MediaServer {
public:
    // Port 0 lets the system pick a free port, so parallel runs do not collide. Start returns the
    // real port, which BaseAddress and Control need.
    MediaServer() {
        DevServer::DevServerOptions options;
        options.Port = 0;
        options.TestControl = true;
        // An image at the client's size limit with its multipart framing.
        options.MaxRequestBodyBytes = DevServer::MediaAnswers::MaxImageBytes + 64 * 1024;
        options.DataFolder = SourceDir() / "tools/devserver/data";
        server_ = std::make_unique<DevServer::DevServer>(options);
        port_ = server_->Start();
    }

    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // The request counts are read with GET; every other control path is a POST with a JSON body.
    // No answer, or a status of 300 or more, marks the test as failed and returns an empty string,
    // so callers that parse the result cannot go on normally.
    std::string Control(const std::string& path, const std::string& body = "{}") const {
        httplib::Client client("127.0.0.1", port_);
        auto result = path == "/test-control/requests"
                          ? client.Get(path.c_str())
                          : client.Post(path.c_str(), body, "application/json");
        if (!result || result->status >= 300) {
            ADD_FAILURE() << path << " failed";
            return {};
        }
        return result->body;
    }

    // The answer is forced for one request only, so a test that needs it again must force it
    // again. The delay is in milliseconds.
    void Force(const ApiRoute& route, int status, const std::string& body,
               const std::string& contentType, int delayMs = 0) const {
        boost::json::object force{
            {"route", RouteKey(route)},   {"status", status}, {"body", body},
            {"contentType", contentType}, {"times", 1},       {"delayMs", delayMs}};
        Control("/test-control/force", boost::json::serialize(force));
    }

    // A route that has had no request is absent from the counts and reads as 0.
    int Requests(const ApiRoute& route) const {
        const auto counts = boost::json::parse(Control("/test-control/requests"));
        const auto* count = counts.as_object().if_contains(RouteKey(route));
        return count != nullptr ? static_cast<int>(count->as_int64()) : 0;
    }

    // Opens a session through the control route instead of the login form and takes the token from
    // its answer. The 600 seconds leave ample time for a single test.
    std::string AccessToken() const {
        return Runtime::JsonSerializer::Deserialize<Velmora::Shared::Models::Auth::LoginResponse>(
                   Control("/test-control/session",
                           R"({"userName":"member","accessTokenSeconds":600})"),
                   Runtime::JsonOptions::Web())
            .AccessToken;
    }

private:
    std::unique_ptr<DevServer::DevServer> server_;
    int port_ = 0;
};

// Stopped when the tests end, before the process's static objects go, since a request the
// client gave up on may still be answered.
class MediaServerEnvironment : public ::testing::Environment {
public:
    // Resetting is harmless when no test asked for the server and the pointer is still null.
    void TearDown() override { server.reset(); }
    static inline std::unique_ptr<MediaServer> server;
};

// Starts the server on the first call, so a run filtered to the recorder test never starts one. A
// call after TearDown would start a new server that nothing stops before static destruction.
MediaServer& Server() {
    if (!MediaServerEnvironment::server) {
        MediaServerEnvironment::server = std::make_unique<MediaServer>();
    }
    return *MediaServerEnvironment::server;
}

// The variable exists so that registration happens during static initialization, before the tests
// run. GoogleTest takes ownership of the environment and deletes it, so it must not be deleted
// here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MediaServerEnvironment);

// Hands out one client that carries a member's bearer token, as the authenticated client does.
class SignedInClients : public Runtime::IHttpClientFactory {
public:
    // The body can use client_ because its member initializer has already run.
    SignedInClients(const std::string& baseAddress, const std::string& token) {
        client_->SetBaseAddress(baseAddress);
        client_->SetDefaultRequestHeader("Authorization", "Bearer " + token);
    }
    // Returns the same client each time, so a timeout set through Client() also applies to the
    // services. A wrong name fails the test but still gets the client.
    std::shared_ptr<Runtime::HttpClient> CreateClient(std::string_view name) override {
        EXPECT_EQ(name, "authenticated");
        return client_;
    }
    Runtime::HttpClient& Client() { return *client_; }

private:
    std::shared_ptr<Runtime::HttpClient> client_ = std::make_shared<Runtime::HttpClient>();
};

// Filler with no image structure. The server accepts it as an image when the declared content type
// is one, and refuses it when declared as text/plain.
std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t fill = 0x42) {
    return std::vector<std::uint8_t>(count, fill);
}

// Enough of an MP4 file for the dev server to take it for one.
std::vector<std::uint8_t> Mp4Bytes() {
    // The length is given because the text starts with a zero byte; without it the string would
    // end up empty. The pieces add up to 4 + 8 + 4 + 8 = 24. The literal is split after \x18 since
    // the following "f" would otherwise be read as another hex digit.
    const std::string head(
        "\0\0\0\x18"
        "ftypM4A \0\0\0\0isomM4A ",
        24);
    return {head.begin(), head.end()};
}

class MediaServicesTest : public ::testing::Test {
protected:
    // Puts the request counts back to zero, so each test can expect exact numbers although the
    // server is shared.
    void SetUp() override { Server().Control("/test-control/reset"); }

    // Drives the loop until the task is done, for at most 30 seconds, and returns its result.
    template <class T>
    T Run(const Runtime::Task<T>& task) {
        return loop.RunUntilComplete(task, 30s);
    }

    // The default content type suits the .jpg names; tests of the type check pass their own.
    Velmora::Shared::Models::Chat::ImageUploadResponse Upload(
        std::vector<std::uint8_t> image, std::string fileName,
        std::string contentType = "image/jpeg") {
        return Run(images->UploadImageAsync(
            {std::move(image), std::move(fileName), std::move(contentType)}));
    }

    // Members are built in this order, and the services below take the clients, the URL builder
    // and the loggers, so those must stay above them. The loop comes first and is therefore
    // destroyed last.
    Runtime::RunLoopDispatcher loop;
    // The token is fetched while the fixture is built, before SetUp resets the server, so the
    // reset must leave sessions valid.
    SignedInClients clients{Server().BaseAddress(), Server().AccessToken()};
    std::shared_ptr<Velmora::Shared::Services::ApiUrlBuilder> urlBuilder =
        std::make_shared<Velmora::Shared::Services::ApiUrlBuilder>(
            Velmora::Shared::Models::Configuration::ApiConfiguration{});
    std::shared_ptr<Runtime::LoggerFactory> logs = std::make_shared<Runtime::LoggerFactory>();
    std::shared_ptr<ImageUploadService> images = std::make_shared<ImageUploadService>(
        clients, "authenticated", urlBuilder, logs->CreateLogger("ImageUploadService"));
    std::shared_ptr<AudioTranscriptionService> transcription =
        std::make_shared<AudioTranscriptionService>(
            clients, "authenticated", urlBuilder, logs->CreateLogger("AudioTranscriptionService"));
};

TEST_F(MediaServicesTest, ImageTypeCheckTakesTheLastSegmentsExtensionInAnyCase) {
    // Only the text after the last dot of the last path segment counts: "a.b.c.png" passes, while
    // "folder.png/file" fails because "file" has no extension. A bare "png" has no dot and fails
    // too.
    const std::pair<std::string, bool> cases[] = {
        {"photo.PNG", true}, {"scan.jpg", true},         {"x.Jpeg", true},
        {"a.webp", true},    {"anim.gif", true},         {"a.b.c.png", true},
        {"noext", false},    {"ends-in-dot.", false},    {"picture.bmp", false},
        {"", false},         {"folder.png/file", false}, {"png", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(images->IsValidImageType(name), valid) << name;
    // The limit is 20 * 1024 * 1024 bytes. The thumbnail address is the image address unchanged:
    // the size is ignored and the space is not escaped.
    EXPECT_EQ(images->GetMaxFileSize(), 20'971'520);
    EXPECT_EQ(images->GetThumbnailUrl("https://x.test/a b.png?s=1", 128),
              "https://x.test/a b.png?s=1");
}

// On a Turkish desktop the C library lower-cases "I" to itself; the check does not follow the
// desktop's locale. The locale is made for the test in a folder of its own.
TEST_F(MediaServicesTest, ImageTypeCheckIgnoresTheDesktopsLocale) {
    // The process id keeps test runs at the same time from sharing a folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("velmora-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string command =
        "localedef -i tr_TR -f UTF-8 '" + (folder / "tr_TR.UTF-8").string() + "' >/dev/null 2>&1";
    // A machine that cannot build the locale skips the test, since nothing could be shown there.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot make tr_TR.UTF-8";
    ::setenv("LOCPATH", folder.c_str(), 1);
    // LOCPATH has to be set before this call, as it tells the C library where to look for the
    // locale. A null result means that it could not be loaded.
    const char* turkish = std::setlocale(LC_ALL, "tr_TR.UTF-8");
    const bool valid = images->IsValidImageType("CAT.GIF");
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
    // Checked only after the locale, the variable and the folder are restored, because a failed
    // ASSERT returns at once and would leave the Turkish locale on for later tests. Without this
    // check a locale that failed to load would let the test pass for nothing.
    ASSERT_NE(turkish, nullptr);
    EXPECT_TRUE(valid);
}

TEST_F(MediaServicesTest, UploadsAnImageAndReturnsTheServersAnswer) {
    const auto answer = Upload(Bytes(1000), "chest x-ray \"front\".jpg");

    ASSERT_TRUE(answer.Success) << answer.ErrorMessage.value_or("");
    // A raw quote would end the file name inside the multipart header, so it travels as %22. The
    // answer repeats the name as it was sent; the spaces stay as they are.
    EXPECT_EQ(answer.FileName, "chest x-ray %22front%22.jpg");
    EXPECT_TRUE(answer.ImageUrl.starts_with(DevServer::MediaAnswers::ImageAddressPrefix));
    EXPECT_EQ(Server().Requests(ApiRoutes::ImageUpload), 1);
}

TEST_F(MediaServicesTest, TheSizeLimitIsInclusiveAndChecksBeforeSending) {
    EXPECT_TRUE(Upload(Bytes(20'971'520), "big.jpg").Success);
    EXPECT_EQ(Server().Requests(ApiRoutes::ImageUpload), 1);

    // One byte over the limit. The count stays at 1, so the refusal came from the client and the
    // large body was never sent.
    const auto tooLarge = Upload(Bytes(20'971'521), "bigger.jpg");
    EXPECT_FALSE(tooLarge.Success);
    EXPECT_EQ(tooLarge.ErrorMessage, "The image is larger than 20 MB.");
    EXPECT_EQ(Server().Requests(ApiRoutes::ImageUpload), 1);
}

TEST_F(MediaServicesTest, LocalRefusalsSendNothing) {
    // The first case fails on its extension although the content type is fine. The others have a
    // good name and an unacceptable content type: one with a parameter, one whose line break would
    // add a header, and one without a slash. Those share the general message.
    const struct {
        std::string FileName;
        std::string ContentType;
        std::string_view Message;
    } cases[] = {
        {"notes.txt", "image/jpeg", Texts::InvalidImageType},
        {"a.jpg", "image/jpeg; q=1", Texts::Image.GeneralFailure},
        {"a.jpg", "image/jpeg\r\nX-Evil: 1", Texts::Image.GeneralFailure},
        {"a.jpg", "jpeg", Texts::Image.GeneralFailure},
    };
    for (const auto& c : cases) {
        const auto answer = Upload(Bytes(10), c.FileName, c.ContentType);
        EXPECT_FALSE(answer.Success) << c.ContentType;
        EXPECT_EQ(answer.ErrorMessage, std::string(c.Message)) << c.ContentType;
    }
    // Read after the loop, so it covers all the cases at once.
    EXPECT_EQ(Server().Requests(ApiRoutes::ImageUpload), 0);
}

TEST_F(MediaServicesTest, ServerAnswersBecomeFailureAnswers) {
    // An error message in a JSON body wins over the status. Without a readable one the text uses
    // the status name, or the bare number when it has none, as with 599. A null body is a failure
    // even with status 200.
    const struct {
        int Status;
        std::string Body;
        std::string ContentType;
        std::string Message;
    } cases[] = {
        {200, "null", "application/json", std::string(Texts::Image.EmptyAnswer)},
        {413, "Too large", "text/plain", "The image upload failed: RequestEntityTooLarge"},
        {502, "", "text/plain", "The image upload failed: BadGateway"},
        {599, "{not json", "application/json", "The image upload failed: 599"},
        {400, R"({"success":false,"errorMessage":"Blurred image."})", "application/json",
         "Blurred image."},
    };
    for (const auto& c : cases) {
        // Forced inside the loop because each forced answer serves a single upload.
        Server().Force(ApiRoutes::ImageUpload, c.Status, c.Body, c.ContentType);
        const auto answer = Upload(Bytes(10), "a.jpg");
        EXPECT_FALSE(answer.Success) << c.Status;
        EXPECT_EQ(answer.ErrorMessage, c.Message) << c.Status;
    }
    // The dev server's own refusal of a file that is no image: its JSON answer, as it is.
    const auto refused = Upload(Bytes(10), "a.jpg", "text/plain");
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.ErrorMessage, "Only image files can be uploaded.");
}

TEST_F(MediaServicesTest, NetworkFailureAndTimeOutAreAnswersToo) {
    // The client gives up after 200 ms while the server waits 1000 ms. The client belongs to this
    // test's fixture, so the short timeout does not carry over to other tests.
    clients.Client().SetTimeout(200ms);
    Server().Force(ApiRoutes::ImageUpload, 0, "", "text/plain", 1000);
    EXPECT_EQ(Upload(Bytes(10), "slow.jpg").ErrorMessage, std::string(Texts::Image.TimedOut));

    // Port 1 is expected to have no listener, so the connection fails before any HTTP answer. The
    // service is built with a null logger, so its failure path has to work without one.
    SignedInClients nowhere("http://127.0.0.1:1/", "token");
    ImageUploadService unreachable(nowhere, "authenticated", urlBuilder, nullptr);
    const auto answer = Run(unreachable.UploadImageAsync({Bytes(10), "a.png", "image/png"}));
    EXPECT_EQ(answer.ErrorMessage, std::string(Texts::NetworkFailure));
}

TEST_F(MediaServicesTest, MultipleUploadsAnswerEachInOrder) {
    // An empty batch gives an empty list and sends nothing.
    EXPECT_TRUE(Run(images->UploadMultipleImagesAsync({})).empty());
    EXPECT_EQ(Server().Requests(ApiRoutes::ImageUpload), 0);

    std::vector<ImageUpload> batch;
    batch.push_back({Bytes(10), "one.jpg", "image/jpeg"});
    // Refused locally for its extension. It keeps its place in the answers and does not stop the
    // third image, so three answers come from two requests.
    batch.push_back({Bytes(10), "two.exe", "image/jpeg"});
    batch.push_back({Bytes(10), "three.png", "image/png"});
    const auto answers = Run(images->UploadMultipleImagesAsync(std::move(batch)));

    ASSERT_EQ(answers.size(), 3U);
    EXPECT_EQ(answers[0].FileName, "one.jpg");
    EXPECT_FALSE(answers[1].Success);
    EXPECT_EQ(answers[2].FileName, "three.png");
    EXPECT_EQ(Server().Requests(ApiRoutes::ImageUpload), 2);
}

TEST_F(MediaServicesTest, TranscribesARecordingWithACodecParameter) {
    // Recordings may carry a parameter in their content type, even a quoted one, whereas the image
    // upload refuses parameters.
    const auto answer = Run(transcription->TranscribeAudioAsync(Mp4Bytes(), "recording.m4a",
                                                                "audio/mp4; codecs=\"mp4a.40.2\""));

    ASSERT_TRUE(answer.Success) << answer.ErrorMessage.value_or("");
    EXPECT_EQ(answer.Text, DevServer::MediaAnswers::TranscribedText);
}

TEST_F(MediaServicesTest, TranscriptionFailuresBecomeAnswers) {
    // The bytes do not match the declared type. The server notices, and its own message is passed
    // on; the text is empty rather than left over.
    const auto notAudio =
        Run(transcription->TranscribeAudioAsync(Bytes(100), "recording.m4a", "audio/mp4"));
    EXPECT_FALSE(notAudio.Success);
    EXPECT_EQ(notAudio.ErrorMessage, "The recording is not MP4 audio.");
    EXPECT_EQ(notAudio.Text, "");

    // The body is not JSON, so the message is made from the status name.
    Server().Force(ApiRoutes::TranscriptionTranscribe, 500, "oops", "text/plain");
    EXPECT_EQ(
        Run(transcription->TranscribeAudioAsync(Mp4Bytes(), "r.m4a", "audio/mp4")).ErrorMessage,
        "The transcription failed: InternalServerError");

    // 201 counts as success like 200, so the null body is what makes this a failure.
    Server().Force(ApiRoutes::TranscriptionTranscribe, 201, "null", "application/json");
    EXPECT_EQ(
        Run(transcription->TranscribeAudioAsync(Mp4Bytes(), "r.m4a", "audio/mp4")).ErrorMessage,
        std::string(Texts::Transcription.EmptyAnswer));

    // A line break in the content type could start a new header, so the answer is the general
    // failure.
    EXPECT_EQ(Run(transcription->TranscribeAudioAsync(Mp4Bytes(), "r.m4a", "audio/mp4\nX: 1"))
                  .ErrorMessage,
              std::string(Texts::Transcription.GeneralFailure));
}

// Each call returns a task that is already complete, so callers can await the recorder without a
// microphone or a running loop.
TEST(DefaultNativeAudioRecorderTest, RecordsNothing) {
    DefaultNativeAudioRecorder recorder;
    EXPECT_FALSE(recorder.IsAvailable());
    EXPECT_TRUE(recorder.StartAsync().IsCompleted());
    EXPECT_TRUE(recorder.CancelAsync().IsCompleted());
    const auto stopped = recorder.StopAsync();
    ASSERT_TRUE(stopped.IsCompleted());
    // The loop is needed only to take the result out of the finished task; an empty optional means
    // that there is no recording.
    Runtime::RunLoopDispatcher loop;
    EXPECT_FALSE(loop.RunUntilComplete(stopped, 1s).has_value());
}

}  // namespace
}  // namespace Velmora::UI::Shared::Services
