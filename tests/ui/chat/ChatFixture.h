/*
 * Runs chat components in a test renderer with a fake page script, while their HTTP requests go to
 * a real dev server inside the test process. The server is shared by the whole executable and
 * reset before each test. A test first sets the fixture's fields, such as tokens, recorder or
 * transcription, then composes the services and renders, because Compose registers the objects it
 * finds at that moment. Two clocks are in play: the page's fake clock moves only when a test
 * advances it, while server answers take real time and are awaited with WaitUntil or Run.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json/parse.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "components/localization/StringResourceCatalog.h"
#include "components/routing/NavigationManager.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/TestRenderer.h"
#include "devserver/DevServer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/http/DelegatingHandler.h"
#include "runtime/http/HttpClientFactory.h"
#include "runtime/http/HttpRequestMessage.h"
#include "runtime/http/HttpResponseMessage.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/tasks/TaskCombinators.h"
#include "shared/services/ApiUrlBuilder.h"
#include "shared/services/EngagementTrackingService.h"
#include "shared/services/IPageMicrophoneGate.h"
#include "shared/services/JwtAuthorizationHandler.h"
#include "support/shared/FakeAppStorage.h"
#include "support/shared/FakeTokenStorage.h"
#include "support/shared/TokenAuthServices.h"
#include "ui/chat/Chat.h"
#include "ui/chat/services/AudioTranscriptionService.h"
#include "ui/chat/services/DefaultNativeAudioRecorder.h"
#include "ui/chat/services/ImageUploadService.h"
#include "ui/shell/UiShellServices.h"
#include "web/Names.h"

namespace Velmora::UI::Chat::Testing {

using namespace std::chrono_literals;
namespace SharedServices = Velmora::Shared::Services;

// The environment variable wins over the path set at build time. Only an unset variable falls
// back; an empty one is used as it is.
inline std::filesystem::path SourceDir() {
    const char* fromTestRunner = std::getenv("VELMORA_SOURCE_DIR");
    return fromTestRunner != nullptr ? fromTestRunner : VELMORA_SOURCE_DIR_DEFAULT;
}

// The dev server with its test controls, one for the whole executable.
class ChatServer {
public:
    ChatServer() {
        DevServer::DevServerOptions options;
        // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
        // actual port comes back from Start.
        options.Port = 0;
        options.TestControl = true;
        options.DataFolder = SourceDir() / "tools/devserver/data";
        server_ = std::make_unique<DevServer::DevServer>(options);
        port_ = server_->Start();
    }
    // The server starts on the first call and lives until the process ends. Its state therefore
    // outlasts a test, which is why SetUp resets it.
    static ChatServer& Get() {
        static ChatServer server;
        return server;
    }
    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Opens a connection of its own for each call and ignores the body for a GET. A missing answer
    // or a status of 300 and above fails the test but does not stop it: the caller gets the body
    // that came, or an empty string.
    std::string Control(const std::string& method, const std::string& path,
                        const std::string& body = "{}") const {
        httplib::Client client("127.0.0.1", port_);
        auto result =
            method == "GET" ? client.Get(path) : client.Post(path, body, "application/json");
        if (!result || result->status >= 300) ADD_FAILURE() << method << ' ' << path;
        return result ? result->body : std::string();
    }
    // Answers `route` ("GET /api/v1/...") with `status` (0: normally) after `delayMs`.
    void Force(const std::string& route, int status, int delayMs = 0, int times = 1) const {
        // The body is put together as plain text without escaping, so the route must not contain
        // quotes or backslashes. Force(route, 500) sends status 500, delayMs 0 and times 1, which
        // affects a single request.
        Control("POST", "/test-control/force",
                R"({"route":")" + route + R"(","status":)" + std::to_string(status) +
                    R"(,"delayMs":)" + std::to_string(delayMs) + R"(,"times":)" +
                    std::to_string(times) + "}");
    }
    // The route has to be written exactly as the server's key, with method and template. A route
    // with no entry counts as 0 requests.
    int Requests(const std::string& route) const {
        const auto counts = boost::json::parse(Control("GET", "/test-control/requests"));
        const auto* count = counts.as_object().if_contains(route);
        return count != nullptr ? static_cast<int>(count->as_int64()) : 0;
    }
    // Gets a real login from the server, so the tokens given to the chat are ones this server
    // accepts.
    Velmora::Shared::Models::Auth::LoginResponse Session() const {
        return Runtime::JsonSerializer::Deserialize<Velmora::Shared::Models::Auth::LoginResponse>(
            Control("POST", "/test-control/session", R"({"userName":"member"})"),
            Runtime::JsonOptions::Web());
    }

private:
    std::unique_ptr<DevServer::DevServer> server_;
    int port_ = 0;
};

// The real engagement tracker, counting the reports still on their way.
class InFlightEngagement : public SharedServices::IEngagementTrackingService {
public:
    explicit InFlightEngagement(std::shared_ptr<SharedServices::IEngagementTrackingService> inner)
        : inner_(std::move(inner)) {}
    // Callers do not wait for these reports, so the count is the one way for TearDown to know that
    // some are still running.
    Runtime::Task<> TrackRawAsync(std::string eventType, std::optional<int> messageId,
                                  std::optional<std::string> targetKey,
                                  std::optional<std::string> payloadJson) override {
        ++InFlight;
        // A failed report is swallowed, as nobody awaits it. The count also has to go down after a
        // failure, or TearDown would wait its full 20 seconds and fail the test.
        try {
            co_await inner_->TrackRawAsync(std::move(eventType), messageId, std::move(targetKey),
                                           std::move(payloadJson));
        } catch (...) {
        }
        --InFlight;
    }
    // Atomic, so it can be read while a report is finishing on another thread.
    std::atomic<int> InFlight{0};

private:
    std::shared_ptr<SharedServices::IEngagementTrackingService> inner_;
};

// Holds back the answer to the next request whose address contains `Held`, for `By` on the page's
// fake clock: the test decides when a slow answer arrives (page->AdvanceTime).
struct HeldAnswer {
    // A part of the address to look for. Empty holds nothing, and the handler empties it once a
    // request matches, so a test sets it again for each answer it wants to hold.
    std::string Held;
    // Counted from the arrival of the answer and not from the sending of the request. A test waits
    // for Waiting before it advances the clock; time advanced earlier does not count.
    std::chrono::milliseconds By{0};
    bool Waiting = false;  // the answer came and waits for the clock
    int Delivered = 0;     // held answers handed on
};

// Lets the request through at once and delays only its answer. With Held "topics" and By 500 ms,
// the first request whose address contains "topics" reaches the server, and its answer is handed
// on after the page's clock has moved 500 ms; a second such request passes undelayed.
class HoldingHandler : public Runtime::DelegatingHandler {
public:
    explicit HoldingHandler(std::shared_ptr<HeldAnswer> held) : held_(std::move(held)) {}
    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> SendAsync(
        std::shared_ptr<Runtime::HttpRequestMessage> request,
        Runtime::CancellationToken token) override {
        // Decided before sending, because the request is moved away in the call below and its
        // address can't be read afterwards.
        const bool hold =
            !held_->Held.empty() && request->RequestUri().find(held_->Held) != std::string::npos;
        // Cleared before the wait, so that a second matching request made meanwhile is not held
        // too.
        if (hold) held_->Held.clear();
        auto response = co_await DelegatingHandler::SendAsync(std::move(request), token);
        if (hold) {
            // Set only after the server has answered, which tells the test that the delay is now
            // what keeps the page waiting.
            held_->Waiting = true;
            co_await Runtime::Delay(held_->By);
            held_->Waiting = false;
            ++held_->Delivered;
        }
        co_return response;
    }

private:
    // Shared with the fixture, so a test can change it after the client has been built.
    std::shared_ptr<HeldAnswer> held_;
};

// Counts the requests to go to the login page instead of leaving the page under test.
class RecordingAuthNavigation : public UI::Shared::Services::IAuthNavigationService {
public:
    Runtime::Task<> NavigateToLoginAsync() override {
        ++Count;
        co_return;
    }
    int Count = 0;
};

class CountingMemoryRelease : public SharedServices::IMemoryRelease {
public:
    void ReleaseUnusedMemory() override { ++Count; }
    int Count = 0;
};

// The flags are constant but for the two fields at the end, which a test changes before it
// renders. They are read on each call, so a later change is seen by the next question.
class FixedFeatureFlags : public UI::Shared::FeatureFlags::IFeatureFlags {
public:
    bool AllowAccountCreation() const override { return true; }
    bool ShowGamification() const override { return false; }
    bool FdaDrugLookup() const override { return true; }
    bool EnrichedOutputs() const override { return true; }
    bool PatientHandout() const override { return PatientHandoutOn; }
    bool ResponsePersonalization() const override { return true; }
    bool ShowInAppEvents() const override { return true; }
    bool GuidanceWorkflows() const override { return GuidanceWorkflowsOn; }
    bool GuidanceWorkflowsOn = true;
    bool PatientHandoutOn = true;
};

// A chat rendered by the test renderer, with the recording fake page script, the real session
// client and authenticated HTTP client against the dev server.
class ChatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so the stream pace set next is not part of what it clears.
        ChatServer::Get().Control("POST", "/test-control/reset");
        ChatServer::Get().Control("POST", "/test-control/stream", R"({"paceMs":0})");
        // Reads of the page's storage find nothing, as on a first visit.
        js->Setup(std::string(Names::ScriptFunctions::ReadStorage)).ReturnsJson(nullptr);
        // An answer stream's start stays open like a running stream. The test plays the stream
        // itself, with Update for its items.
        js->Setup(std::string(Names::ScriptFunctions::StartAnswerStream)).Holds();
    }

    // Held script calls (a running answer stream) end while the chat still exists; engagement
    // reports, which nobody awaits, arrive before the page goes.
    void TearDown() override {
        // Skipped if nothing was rendered or no component asked for the tracker, since both
        // pointers are set only on the way.
        if (page && engagementTracker) WaitUntil([&] { return engagementTracker->InFlight == 0; });
        // Ends the held calls; the run that follows lets their waiting code finish while the chat
        // and its services still exist.
        js->DisconnectPage();
        if (page) page->RunUntilIdle();
    }

    // Replaces the token storage object, so it must run before Compose, which registers the one it
    // finds. Without this call the chat runs on the default storage, which was given no session.
    void SignIn() {
        const auto session = ChatServer::Get().Session();
        tokens = std::make_shared<Velmora::Shared::Testing::FakeTokenStorage>(
            session.AccessToken, session.RefreshToken, session.UserId);
    }

    // Builds a new container from the fixture's present fields and returns the provider of a new
    // scope. Replacing a shared pointer such as tokens afterwards has no effect on services
    // already composed; changing the object behind it does.
    std::shared_ptr<Runtime::ServiceProvider> Compose() {
        Runtime::ServiceCollection services;
        UI::Shared::UiShellServices::Add(
            services, std::make_shared<Velmora::Components::StringResourceCatalog>());
        services.AddSingleton<SharedServices::IAppStorage>(appStorage);
        services.AddSingleton<Velmora::Components::IJSRuntime>(js);
        services.AddSingleton<UI::Shared::Services::IAuthNavigationService>(navigation);
        services.AddSingleton<UI::Shared::FeatureFlags::IFeatureFlags>(flags);
        services.AddSingleton<SharedServices::IMemoryRelease>(memoryRelease);
        services.AddSingleton<Runtime::ILoggerFactory>(std::make_shared<Runtime::LoggerFactory>());
        services.AddSingleton<SharedServices::ITokenStorage>(tokens);
        Velmora::Shared::Testing::AddTokenAuthServices(services);
        services.AddSingleton<Velmora::Components::NavigationManager>(navigationManager);
        // The factory runs when a component first asks for the tracker. It keeps the wrapper in
        // the fixture as well, so that TearDown can watch its count.
        services.AddScoped<SharedServices::IEngagementTrackingService>(
            [this](Runtime::ServiceProvider& provider) {
                engagementTracker = std::make_shared<InFlightEngagement>(
                    std::make_shared<SharedServices::EngagementTrackingService>(
                        provider.GetRequiredService<Runtime::IHttpClientFactory>()->CreateClient(
                            std::string(Chat::AuthClientName)),
                        provider.GetRequiredService<SharedServices::IApiUrlBuilder>()));
                return engagementTracker;
            });
        Runtime::HttpClientFactoryOptions clients;
        // Holds its own copy of the address, because the clients are configured later, after this
        // function has returned.
        auto setBase = [base = ChatServer::Get().BaseAddress()](Runtime::HttpClient& client) {
            client.SetBaseAddress(base);
        };
        clients.AddClient("plain").ConfigureHttpClient(setBase);
        // The client the chat's services use: it adds the session's token and can hold answers.
        // "plain" has the same address and neither handler.
        clients.AddClient(std::string(Chat::AuthClientName))
            .ConfigureHttpClient(setBase)
            .AddHttpMessageHandler<SharedServices::JwtAuthorizationHandler>()
            .AddHttpMessageHandler([held = heldAnswer](Runtime::ServiceProvider&)
                                       -> std::shared_ptr<Runtime::DelegatingHandler> {
                // Each handler made here points to the same HeldAnswer, so a test's setting works
                // whichever instance handles the request.
                return std::make_shared<HoldingHandler>(held);
            });
        Runtime::HttpClientFactory::AddTo(services, std::move(clients));
        AddMediaServices(services);
        root = services.BuildServiceProvider();
        // Scoped services such as the tracker belong to this scope. The fixture keeps it so that
        // tests can fetch the same instances the page uses.
        scope.emplace(root->CreateScope());
        return scope->Provider().shared_from_this();
    }

    // The chat input's uploads on the authenticated client; the recorder the test sets, and the
    // transcription when the test sets one.
    void AddMediaServices(Runtime::ServiceCollection& services) {
        namespace Media = UI::Shared::Services;
        // Uploads run through the real service to the dev server, with the session's token.
        services.AddScoped<Media::IImageUploadService>([](Runtime::ServiceProvider& provider) {
            return std::make_shared<Media::ImageUploadService>(
                *provider.GetRequiredService<Runtime::IHttpClientFactory>(), Chat::AuthClientName,
                provider.GetRequiredService<SharedServices::IApiUrlBuilder>(),
                provider.GetService<Runtime::ILogger<Media::ImageUploadService>>());
        });
        // A test's own transcription replaces the real service, which otherwise sends the audio to
        // the dev server.
        if (transcription) {
            services.AddSingleton<Media::IAudioTranscriptionService>(transcription);
        } else {
            services.AddScoped<Media::IAudioTranscriptionService>(
                [](Runtime::ServiceProvider& provider) {
                    return std::make_shared<Media::AudioTranscriptionService>(
                        *provider.GetRequiredService<Runtime::IHttpClientFactory>(),
                        Chat::AuthClientName,
                        provider.GetRequiredService<SharedServices::IApiUrlBuilder>(),
                        provider.GetService<Runtime::ILogger<Media::AudioTranscriptionService>>());
                });
        }
        services.AddSingleton<Media::INativeAudioRecorder>(recorder);
        // Looked at once, while composing: a gate assigned after that is not used by the page.
        if (microphoneGate) {
            services.AddSingleton<SharedServices::IPageMicrophoneGate>(microphoneGate);
        }
    }

    // Renders a chat whose welcome shows at once; `setter` sets its parameters.
    template <class Setter = void (*)(Chat&)>
    std::shared_ptr<Chat> RenderChat(Setter setter = [](Chat&) {}) {
        page.emplace(Compose());
        // Taken from the page's own scope, so what the test sets or reads here is what the chat
        // sees.
        hub = scope->Provider().GetRequiredService<UI::Shared::Services::DataTransferService>();
        // Has to be switched off before the chat renders, since the first render reads it.
        hub->ShowFirstRenderChatComponentAnimations = false;
        // Both subscriptions write to one list, which lets a test check the order of starts and
        // ends. They are kept in the fixture because a dropped subscription would stop listening.
        subscriptions.push_back(
            hub->OnChatStreamStarted.Subscribe([this] { events.push_back("started"); }));
        subscriptions.push_back(
            hub->OnChatStreamEnded.Subscribe([this] { events.push_back("ended"); }));
        auto chat = page->Render<Chat>(setter);
        // The trending topics come from the server. Either the topics or the empty notice shows
        // that their request is done, so it can't change the page in the middle of a test.
        WaitUntil([&] {
            return hub->TrendingTopics != nullptr || page->TryFind(".chat-trending__empty");
        });
        // Leaves out whatever happened during the first render, so the list starts with the test's
        // own actions.
        events.clear();
        return chat;
    }

    // Runs the page until `condition` holds; HTTP answers arrive from another thread.
    template <class Condition>
    void WaitUntil(Condition condition) {
        // Measured in real time, as the server's answers are. The fake clock stands still here: a
        // condition that needs it to move will not come true until the test calls AdvanceTime.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The page runs before each check, so an answer that has arrived is already worked in when
        // the condition is asked.
        for (page->RunUntilIdle(); !condition(); page->RunUntilIdle()) {
            // Leaves only this function when it fails; the calling test goes on with the failure
            // recorded.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the condition never held";
            std::this_thread::sleep_for(2ms);
        }
    }

    template <class T>
    T Run(const Runtime::Task<T>& task) {
        // Keeps the page's dispatcher running while it waits. Blocking on the task instead would
        // stop the very work that completes it.
        return page->Dispatcher().RunUntilComplete(task, 20s);
    }

    // The stream id and callback of the latest answer-stream start.
    std::pair<std::string, std::uint64_t> LatestStream() const {
        // In this script call argument 4 is the callback and argument 5 the stream id. The last
        // call counts, as each question starts a stream of its own.
        const auto calls = js->CallsTo(Names::ScriptFunctions::StartAnswerStream);
        EXPECT_FALSE(calls.empty());
        return {calls.back().Argument<std::string>(5), calls.back().CallbackArgument(4)};
    }

    // Sends the item together with the stream's id, as the page does. A pair kept from an earlier
    // LatestStream call therefore plays a late update of an old stream.
    void Update(const std::pair<std::string, std::uint64_t>& stream, const std::string& item) {
        Run(js->InvokeCallbackAsync(stream.second, "OnStreamUpdate", item, stream.first));
    }

    std::shared_ptr<Chat> Send(const std::shared_ptr<Chat>& chat, const std::string& text) {
        auto message = std::make_shared<Velmora::Shared::Models::Chat::MessageDTO>(
            Velmora::Shared::Models::Chat::MessageRole::User, text);
        // Not awaited: the question ends only with its answer stream, which the fixture holds. The
        // lambda owns the chat and the message, so both live as long as the call.
        chat->RunDetached([chat, message] { return chat->AddUserMessageAsync(message); }, "asking");
        // After this the question has gone as far as it can, normally up to the start of the
        // stream, and LatestStream can be asked.
        page->RunUntilIdle();
        return chat;
    }

    std::shared_ptr<Components::Testing::FakeJSRuntime> js =
        std::make_shared<Components::Testing::FakeJSRuntime>();
    std::shared_ptr<Velmora::Shared::Testing::FakeAppStorage> appStorage =
        std::make_shared<Velmora::Shared::Testing::FakeAppStorage>();
    std::shared_ptr<Velmora::Shared::Testing::FakeTokenStorage> tokens =
        std::make_shared<Velmora::Shared::Testing::FakeTokenStorage>();
    std::shared_ptr<RecordingAuthNavigation> navigation =
        std::make_shared<RecordingAuthNavigation>();
    // Starts at the app's root address, which a test can compare with to show that nothing
    // navigated.
    std::shared_ptr<Velmora::Components::NavigationManager> navigationManager = [] {
        auto manager = std::make_shared<Velmora::Components::NavigationManager>();
        manager->Initialize("app://velmora/", "app://velmora/");
        return manager;
    }();
    // The default recorder; a test that needs recording puts its own here before it composes.
    std::shared_ptr<UI::Shared::Services::INativeAudioRecorder> recorder =
        std::make_shared<UI::Shared::Services::DefaultNativeAudioRecorder>();
    // Null means that the real transcription service is used.
    std::shared_ptr<UI::Shared::Services::IAudioTranscriptionService> transcription;
    std::shared_ptr<SharedServices::IPageMicrophoneGate> microphoneGate;
    std::shared_ptr<FixedFeatureFlags> flags = std::make_shared<FixedFeatureFlags>();
    std::shared_ptr<CountingMemoryRelease> memoryRelease =
        std::make_shared<CountingMemoryRelease>();
    std::shared_ptr<HeldAnswer> heldAnswer = std::make_shared<HeldAnswer>();
    // Null until a component asks for the tracker for the first time.
    std::shared_ptr<InFlightEngagement> engagementTracker;
    // Members are destroyed from the last to the first: the page goes before the scope, and the
    // scope before the root provider, so components never outlive the services they use. Keep this
    // order.
    std::shared_ptr<Runtime::ServiceProvider> root;
    std::optional<Runtime::ServiceScope> scope;
    std::optional<Components::Testing::TestRenderer> page;
    std::shared_ptr<UI::Shared::Services::DataTransferService> hub;
    std::vector<std::string> events;
    // Declared after the events they write to, so they end first and no callback reaches a
    // destroyed list.
    std::vector<Runtime::EventSubscription> subscriptions;
};

}  // namespace Velmora::UI::Chat::Testing
