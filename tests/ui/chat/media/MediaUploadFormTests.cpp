/*
 * Runs the real upload services against a fake HTTP handler and checks the multipart request they
 * hand over. Each test builds a service on the fixture's clients and urls, runs one upload to its
 * end on the loop, then reads the recorded request back through SentBody. The canned answer is the
 * same for both uploads, so the tests differ mainly in the form's file part and the end of the
 * address.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "runtime/http/HttpClient.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "shared/auth/FakeHttpHandler.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"
#include "ui/chat/services/AudioTranscriptionService.h"
#include "ui/chat/services/ImageUploadService.h"

// The multipart form both uploads send, as it leaves the client.
namespace Velmora::UI::Shared::Services {
namespace {

using namespace std::chrono_literals;
using Velmora::Shared::Testing::FakeAnswer;
using Velmora::Shared::Testing::FakeHttpHandler;

class FakeClients : public Runtime::IHttpClientFactory {
public:
    explicit FakeClients(std::shared_ptr<FakeHttpHandler> handler)
        : client_(std::make_shared<Runtime::HttpClient>(std::move(handler))) {
        client_->SetBaseAddress("https://api.velmora.test/");
    }
    // Ignores the client name, so each service ends at the one fake handler whatever name it asks
    // for.
    std::shared_ptr<Runtime::HttpClient> CreateClient(std::string_view) override { return client_; }

private:
    std::shared_ptr<Runtime::HttpClient> client_;
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Steps one character past each hit, so overlapping matches count too: "aa" occurs twice in
    // "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class MediaUploadFormTest : public ::testing::Test {
protected:
    std::string SentBody() {
        const auto requests = handler->Requests();
        // A failed expectation does not stop the test, so the empty case is handled below before
        // front() is called.
        EXPECT_EQ(requests.size(), 1U);
        return requests.empty() ? "" : requests.front().Body;
    }

    Runtime::RunLoopDispatcher loop;
    std::shared_ptr<FakeHttpHandler> handler = std::make_shared<FakeHttpHandler>([](const auto&) {
        return FakeAnswer{200, R"({"success":true,"text":"hi"})"};
    });
    // Built from handler, which must be declared above it: members are initialised in declaration
    // order.
    FakeClients clients{handler};
    std::shared_ptr<Velmora::Shared::Services::ApiUrlBuilder> urls =
        std::make_shared<Velmora::Shared::Services::ApiUrlBuilder>(
            Velmora::Shared::Models::Configuration::ApiConfiguration{});
};

TEST_F(MediaUploadFormTest, TranscriptionSendsOneFilePartWithTheMediaTypeAsGiven) {
    AudioTranscriptionService service(clients, "authenticated", urls, nullptr);
    const auto answer = loop.RunUntilComplete(
        service.TranscribeAudioAsync({1, 2, 3}, "voice.webm", "audio/webm;codecs=opus"), 10s);

    EXPECT_EQ(answer.Text, "hi");
    const auto body = SentBody();
    EXPECT_NE(body.find(R"(Content-Disposition: form-data; name="file"; filename="voice.webm")"),
              std::string::npos)
        << body;
    // The line break right after the codecs parameter shows that nothing is added to the media
    // type or cut from it.
    EXPECT_NE(body.find("Content-Type: audio/webm;codecs=opus\r\n"), std::string::npos) << body;
    EXPECT_EQ(Count(body, "Content-Disposition"), 1U);
    EXPECT_TRUE(handler->Requests().front().Uri.ends_with("/transcription/transcribe"));
}

TEST_F(MediaUploadFormTest, ImageUploadEscapesTheFileNameInThePartHeader) {
    ImageUploadService service(clients, "authenticated", urls, nullptr);
    loop.RunUntilComplete(
        service.UploadImageAsync({{0x89, 'P', 'N', 'G'}, "a\"b\r\nc.png", "image/png"}), 10s);

    const auto body = SentBody();
    // The quote becomes %22 and the line break %0D%0A; sent raw, they would end the quoted name or
    // the header line early.
    EXPECT_NE(body.find(R"(name="file"; filename="a%22b%0D%0Ac.png")"), std::string::npos) << body;
    EXPECT_NE(body.find("Content-Type: image/png\r\n"), std::string::npos) << body;
    EXPECT_EQ(Count(body, "Content-Disposition"), 1U);
    EXPECT_TRUE(handler->Requests().front().Uri.ends_with("/images/upload"));
}

}  // namespace
}  // namespace Velmora::UI::Shared::Services
