// Streaming an answer through the real chat: the chat sends a question (the dev server runs in
// this process for the session and the chat's start-up), the answer's text arrives as the page
// delivers it, one OnStreamUpdate per item, and the chat appends each delta and lets the answer's
// message item render it (a null page acknowledges every batch at once, as in answers_bench). The
// answer first gets a text of about 1 KB or 1 MB in one item, then 2,000 deltas of four characters
// are timed (CHAT_STREAMING_DELTAS sets another number). Each length is streamed clean (paragraphs
// with finished citations) and hostile (the same text behind an opening that never closes: a
// citation, a drug mention, a workflow block, an unfinished tag, a citation name in another letter
// case). Reports the time per delta of each, the ratio of 1 MB to 1 KB, and the ratio of hostile to
// clean at the same length.
//
//   build/measure/bench/chat/chat_streaming_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <boost/json/serialize.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "components/Renderer.h"
#include "components/localization/StringResourceCatalog.h"
#include "components/routing/NavigationManager.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/NullPageTransport.h"
#include "devserver/DevServer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/http/HttpClientFactory.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "shared/services/ApiUrlBuilder.h"
#include "shared/services/EngagementTrackingService.h"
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

namespace {

using namespace Velmora;
using namespace std::chrono_literals;
namespace SharedServices = Velmora::Shared::Services;
using UI::Chat::Chat;
using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;

// CHAT_STREAMING_DELTAS sets another count (a build whose deltas are slow takes long otherwise).
const int TimedDeltas = [] {
    const char* count = std::getenv("CHAT_STREAMING_DELTAS");
    return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) : 2000;
}();

class DevServerHost {
public:
    static DevServerHost& Get() {
        static DevServerHost host;
        return host;
    }
    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // A signed-in member's tokens, from the server's test control.
    Velmora::Shared::Models::Auth::LoginResponse Session() const {
        httplib::Client client("127.0.0.1", port_);
        const auto result =
            client.Post("/test-control/session", R"({"userName":"member"})", "application/json");
        if (!result || result->status != 200) throw std::runtime_error("no session");
        return Runtime::JsonSerializer::Deserialize<Velmora::Shared::Models::Auth::LoginResponse>(
            result->body, Runtime::JsonOptions::Web());
    }

private:
    DevServerHost() {
        DevServer::DevServerOptions options;
        options.Port = 0;
        options.TestControl = true;
        options.DataFolder = std::filesystem::path(VELMORA_SOURCE_DIR) / "tools/devserver/data";
        server_ = std::make_unique<DevServer::DevServer>(options);
        port_ = server_->Start();
    }
    std::unique_ptr<DevServer::DevServer> server_;
    int port_ = 0;
};

class NoAuthNavigation : public UI::Shared::Services::IAuthNavigationService {
public:
    Runtime::Task<> NavigateToLoginAsync() override { co_return; }
};

class Flags : public UI::Shared::FeatureFlags::IFeatureFlags {
public:
    bool AllowAccountCreation() const override { return true; }
    bool ShowGamification() const override { return false; }
    bool FdaDrugLookup() const override { return true; }
    bool EnrichedOutputs() const override { return true; }
    bool PatientHandout() const override { return true; }
    bool ResponsePersonalization() const override { return true; }
    bool ShowInAppEvents() const override { return true; }
    bool GuidanceWorkflows() const override { return true; }
};

// The chat's services as the client composes them, against the in-process dev server, with the
// recording page script; the member is signed in.
class ChatPage {
public:
    ChatPage() {
        const std::string base = DevServerHost::Get().BaseAddress();
        const auto session = DevServerHost::Get().Session();
        Runtime::ServiceCollection services;
        UI::Shared::UiShellServices::Add(
            services, std::make_shared<Velmora::Components::StringResourceCatalog>());
        services.AddSingleton<SharedServices::IAppStorage>(
            std::make_shared<Velmora::Shared::Testing::FakeAppStorage>());
        services.AddSingleton<Velmora::Components::IJSRuntime>(js);
        services.AddSingleton<UI::Shared::Services::IAuthNavigationService>(
            std::make_shared<NoAuthNavigation>());
        services.AddSingleton<UI::Shared::FeatureFlags::IFeatureFlags>(std::make_shared<Flags>());
        services.AddSingleton<Runtime::ILoggerFactory>(std::make_shared<Runtime::LoggerFactory>());
        services.AddSingleton<SharedServices::ITokenStorage>(
            std::make_shared<Velmora::Shared::Testing::FakeTokenStorage>(
                session.AccessToken, session.RefreshToken, session.UserId));
        Velmora::Shared::Testing::AddTokenAuthServices(services);
        auto navigation = std::make_shared<Velmora::Components::NavigationManager>();
        navigation->Initialize("app://velmora/", "app://velmora/");
        services.AddSingleton<Velmora::Components::NavigationManager>(navigation);
        services.AddScoped<SharedServices::IEngagementTrackingService>(
            [](Runtime::ServiceProvider& provider) {
                return std::make_shared<SharedServices::EngagementTrackingService>(
                    provider.GetRequiredService<Runtime::IHttpClientFactory>()->CreateClient(
                        std::string(Chat::AuthClientName)),
                    provider.GetRequiredService<SharedServices::IApiUrlBuilder>());
            });
        namespace Media = UI::Shared::Services;
        services.AddScoped<Media::IImageUploadService>([](Runtime::ServiceProvider& provider) {
            return std::make_shared<Media::ImageUploadService>(
                *provider.GetRequiredService<Runtime::IHttpClientFactory>(), Chat::AuthClientName,
                provider.GetRequiredService<SharedServices::IApiUrlBuilder>(), nullptr);
        });
        services.AddScoped<Media::IAudioTranscriptionService>([](Runtime::ServiceProvider& p) {
            return std::make_shared<Media::AudioTranscriptionService>(
                *p.GetRequiredService<Runtime::IHttpClientFactory>(), Chat::AuthClientName,
                p.GetRequiredService<SharedServices::IApiUrlBuilder>(), nullptr);
        });
        services.AddSingleton<Media::INativeAudioRecorder>(
            std::make_shared<Media::DefaultNativeAudioRecorder>());
        Runtime::HttpClientFactoryOptions clients;
        auto setBase = [base](Runtime::HttpClient& client) { client.SetBaseAddress(base); };
        clients.AddClient("plain").ConfigureHttpClient(setBase);
        clients.AddClient(std::string(Chat::AuthClientName))
            .ConfigureHttpClient(setBase)
            .AddHttpMessageHandler<SharedServices::JwtAuthorizationHandler>();
        Runtime::HttpClientFactory::AddTo(services, std::move(clients));
        root_ = services.BuildServiceProvider();
        scope_.emplace(root_->CreateScope());

        js->Setup(std::string(Names::ScriptFunctions::ReadStorage)).ReturnsJson(nullptr);
        js->Setup(std::string(Names::ScriptFunctions::StartAnswerStream)).Holds();
        renderer_.emplace(dispatcher_, nullPage_, scope_->Provider().shared_from_this());
        hub_ = scope_->Provider().GetRequiredService<UI::Shared::Services::DataTransferService>();
        hub_->ShowFirstRenderChatComponentAnimations = false;
        chat = renderer_->AddRootComponent<Chat>([](Chat&) {});
        WaitUntil([&] { return hub_->TrendingTopics != nullptr; });
    }

    ~ChatPage() {
        js->DisconnectPage();
        dispatcher_.RunUntilIdle();
    }

    // Sends a question and returns the answer stream's id and callback reference.
    std::pair<std::string, std::uint64_t> Ask() {
        auto message = std::make_shared<MessageDTO>(MessageRole::User, "Question");
        (void)chat->InvokeAsync([this, message] { (void)chat->AddUserMessageAsync(message); });
        WaitUntil([&] { return !js->CallsTo(Names::ScriptFunctions::StartAnswerStream).empty(); });
        const auto call = js->CallsTo(Names::ScriptFunctions::StartAnswerStream).back();
        return {call.Argument<std::string>(5), call.CallbackArgument(4)};
    }

    void Deliver(const std::pair<std::string, std::uint64_t>& stream, const std::string& item) {
        (void)js->InvokeCallbackAsync(
            stream.second, std::string(Names::CallbackMethods::OnStreamUpdate), item, stream.first);
        dispatcher_.RunUntilIdle();
    }

    std::shared_ptr<Components::Testing::FakeJSRuntime> js =
        std::make_shared<Components::Testing::FakeJSRuntime>();
    std::shared_ptr<Chat> chat;

private:
    template <class Condition>
    void WaitUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (dispatcher_.RunUntilIdle(); !condition(); dispatcher_.RunUntilIdle()) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the chat did not get ready");
            std::this_thread::sleep_for(1ms);
        }
    }

    std::shared_ptr<Runtime::ServiceProvider> root_;
    std::optional<Runtime::ServiceScope> scope_;
    Runtime::RunLoopDispatcher dispatcher_;
    Components::Testing::NullPageTransport nullPage_;
    std::optional<Components::Renderer> renderer_;
    std::shared_ptr<UI::Shared::Services::DataTransferService> hub_;
};

std::string Delta(const std::string& text) {
    boost::json::object item{{"Type", 4}, {"Text", text}};
    return boost::json::serialize(item);
}

// Paragraphs with finished citations, as answers have, up to about `length` bytes.
std::string AnswerText(std::size_t length) {
    const std::string paragraph =
        "Words of the answer <citation title=\"T\" resource=\"1\" page=\"2\">q</citation>.\n\n";
    std::string text;
    while (text.size() + paragraph.size() <= length) text += paragraph;
    text.append(length - text.size(), 'a');
    return text;
}

// Openings that never close, placed before the answer: everything after them stays open.
const std::vector<std::string>& HostileOpenings() {
    static const std::vector<std::string> openings = {
        "Intro <source title=\"s\">", "Intro <REF>",          "Intro <ſource t>",
        "Intro <drug name=\"x\">",    "Intro\n```workflow\n", "Intro <b ",
    };
    return openings;
}

// Seconds per delta of TimedDeltas deltas into an answer that starts with `head` + `text`.
double SecondsPerDelta(const std::string& head, const std::string& text) {
    ChatPage page;
    const auto stream = page.Ask();
    page.Deliver(stream, Delta(head + text));
    const std::string delta = Delta(" tok");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < TimedDeltas; ++i) page.Deliver(stream, delta);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto& answer = page.chat->InProgressMessage();
    if (!answer || !answer->Text || answer->Text->size() < text.size() + 4 * TimedDeltas)
        throw std::runtime_error("the deltas did not reach the answer");
    return elapsed / TimedDeltas;
}

void ChatStreaming(benchmark::State& state) {
    const std::string small = AnswerText(1000);
    const std::string large = AnswerText(1000 * 1000);
    double clean1k = 0, clean1m = 0, hostile1k = 0, hostile1m = 0;
    for (auto _ : state) {
        clean1k += SecondsPerDelta("Intro ", small);
        clean1m += SecondsPerDelta("Intro ", large);
        double worst1k = 0, worst1m = 0;
        for (const auto& opening : HostileOpenings()) {
            worst1k = std::max(worst1k, SecondsPerDelta(opening, small));
            worst1m = std::max(worst1m, SecondsPerDelta(opening, large));
        }
        hostile1k += worst1k;
        hostile1m += worst1m;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["us_per_delta_clean_1KB"] = clean1k / n * 1e6;
    state.counters["us_per_delta_clean_1MB"] = clean1m / n * 1e6;
    state.counters["us_per_delta_hostile_1KB"] = hostile1k / n * 1e6;
    state.counters["us_per_delta_hostile_1MB"] = hostile1m / n * 1e6;
    state.counters["clean_1MB_to_1KB"] = clean1m / clean1k;
    state.counters["hostile_1MB_to_1KB"] = hostile1m / hostile1k;
    state.counters["hostile_to_clean_1KB"] = hostile1k / clean1k;
    state.counters["hostile_to_clean_1MB"] = hostile1m / clean1m;
}

BENCHMARK(ChatStreaming)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
