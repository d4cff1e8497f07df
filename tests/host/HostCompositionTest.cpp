/*
 * Builds the whole host through HostComposition with an in-memory keychain, a temporary folder and
 * a string stream as console, then checks how its services fit together. The tests cover service
 * lifetimes, the configuration and its fallback, where a page goes when its session ends, and
 * which HTTP client sends the bearer token. Pages are service scopes with an initialized
 * NavigationManager, and the fixture's dispatcher runs the asynchronous calls to completion.
 * Compose resets the login counter shared by all scopes, so a count covers what happened since the
 * latest host was built.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "FaultInjectingKeychain.h"
#include "HostTestSupport.h"
#include "components/routing/NavigationManager.h"
#include "host/HostComposition.h"
#include "host/HostConfiguration.h"
#include "host/HostRoutes.h"
#include "host/linux/LinuxAudioRecorder.h"
#include "host/services/AuthenticationFailedHandler.h"
#include "host/services/DesktopAuthenticationStateProvider.h"
#include "runtime/di/ServiceScope.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/io/XdgFolders.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "shared/auth/AuthTestSupport.h"
#include "shared/services/IAppStorage.h"
#include "shared/services/IDeviceInfoService.h"
#include "shared/services/IEngagementTrackingService.h"
#include "shared/services/IPdfCacheService.h"
#include "shared/services/ITokenStorage.h"
#include "shared/services/IUpdateService.h"
#include "shared/services/JwtAuthorizationHandler.h"
#include "support/LoopbackServer.h"
#include "ui/chat/services/IAudioTranscriptionService.h"
#include "ui/chat/services/IImageUploadService.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/services/IAuthNavigationService.h"

namespace Velmora::Host {
namespace {

using Components::AuthenticationStateProvider;
using Components::NavigationManager;
using Runtime::ServiceProvider;
using Services::AuthenticationFailedHandler;
using Services::DesktopAuthenticationStateProvider;
using Shared::Services::AuthService;

// Goes to the login route through the scope's navigation manager and counts the calls.
class CountingLoginNavigation : public UI::Shared::Services::IAuthNavigationService {
public:
    explicit CountingLoginNavigation(std::shared_ptr<NavigationManager> navigation)
        : navigation_(std::move(navigation)) {}

    Runtime::Task<> NavigateToLoginAsync() override {
        ++Calls;
        navigation_->NavigateTo(HostRoutes::Login);
        co_return;
    }

    // Static, so that the count takes in the instances of all scopes, including those a test never
    // resolves itself.
    static inline std::atomic<int> Calls = 0;

private:
    std::shared_ptr<NavigationManager> navigation_;
};

class HostCompositionTest : public ::testing::Test {
protected:
    // Without arguments the host gets the embedded configuration and a loopback address for tests
    // that start no server. Passing nullopt as the configuration selects the built-in fallback
    // entries. Hosts composed within one test share the keychain, the folder and the console, so
    // what one stores or writes is still there for the next.
    HostApp Compose(
        std::optional<std::string> serverBaseAddress = std::nullopt,
        std::optional<std::string_view> configuration = HostConfiguration::EmbeddedResource()) {
        HostCompositionOptions options;
        options.ConfigurationResource = configuration;
        options.ServerBaseAddress = serverBaseAddress.value_or("http://127.0.0.1:9/");
        options.PreferencesPath = folder / "config/preferences.json";
        options.ErrorLogFile = folder / "data/error-reports.log";
        options.Keychain = keychain;
        // The host gets a plain pointer to a fixture member. The tests keep their host in a local
        // variable, which is gone before the fixture is destroyed.
        options.Console = &console;
        options.RegisterFonts = false;
        options.ConfigureServices = [](Runtime::ServiceCollection& services) {
            // Pages in memory: the test plays the web view's page.
            services.AddScoped<NavigationManager>();
            // The factory takes the NavigationManager of the scope that asks, the same instance
            // OpenPage initializes. A login navigation therefore moves that page and no other.
            services.AddScoped<UI::Shared::Services::IAuthNavigationService>(
                [](ServiceProvider& provider) {
                    return std::make_shared<CountingLoginNavigation>(
                        provider.GetRequiredService<NavigationManager>());
                });
        };
        // Reset here because the counter outlives a host: a test that composes one host per case
        // starts each case from zero.
        CountingLoginNavigation::Calls = 0;
        return HostComposition::CreateHostApp(std::move(options));
    }

    // A page scope showing `address` (relative to the app's base).
    static Runtime::ServiceScope OpenPage(HostApp& host, std::string_view address) {
        // The caller has to keep the returned scope for as long as the page should exist, since
        // the scope owns the NavigationManager that was given the address.
        auto scope = host.Services->CreateScope();
        scope.Provider().GetRequiredService<NavigationManager>()->Initialize("app://velmora/",
                                                                             address);
        return scope;
    }

    Runtime::RunLoopDispatcher dispatcher;
    Testing::TempFolder folder;
    std::shared_ptr<Testing::FaultInjectingKeychain> keychain =
        std::make_shared<Testing::FaultInjectingKeychain>();
    std::ostringstream console;
};

TEST_F(HostCompositionTest, LifetimesAndIdentitiesFollowTheRegistrationTable) {
    auto host = Compose();
    auto first = host.Services->CreateScope();
    auto second = host.Services->CreateScope();
    auto& one = first.Provider();
    auto& two = second.Provider();

    auto provider = one.GetRequiredService<DesktopAuthenticationStateProvider>();
    auto lazy = one.GetRequiredService<DesktopAuthenticationStateProvider::LazyAuthService>();
    // Has to come before AuthService is first resolved and before Value() is called below, because
    // either may create the lazy value.
    EXPECT_FALSE(lazy->IsValueCreated()) << "building the provider must not build AuthService";
    // Compares addresses after a cast to the interface, because a base class's part of an object
    // can lie at another address than the object itself. Equal pointers show that the interface
    // leads to the provider of this scope and not to a second one.
    EXPECT_EQ(one.GetRequiredService<Shared::Services::IAuthStateNotifier>().get(),
              static_cast<Shared::Services::IAuthStateNotifier*>(provider.get()));
    EXPECT_EQ(one.GetRequiredService<AuthenticationStateProvider>().get(),
              static_cast<AuthenticationStateProvider*>(provider.get()));
    EXPECT_NE(two.GetRequiredService<DesktopAuthenticationStateProvider>(), provider);

    // The AuthService of a scope is its lazy one, and another scope has its own.
    auto authService = one.GetRequiredService<AuthService>();
    EXPECT_EQ(lazy->Value(), authService);
    EXPECT_NE(two.GetRequiredService<AuthService>(), authService);
    EXPECT_EQ(authService->AppType(), HostComposition::AppTypeCode);

    // Scoped per scope, singletons for the process.
    EXPECT_NE(one.GetRequiredService<Shared::Services::IAppStorage>(),
              two.GetRequiredService<Shared::Services::IAppStorage>());
    EXPECT_NE(one.GetRequiredService<Shared::Services::TokenManager>(),
              two.GetRequiredService<Shared::Services::TokenManager>());
    EXPECT_EQ(one.GetRequiredService<Shared::Services::ITokenStorage>(),
              two.GetRequiredService<Shared::Services::ITokenStorage>());
    EXPECT_EQ(one.GetRequiredService<Shared::Services::IDeviceInfoService>(),
              host.Services->GetRequiredService<Shared::Services::IDeviceInfoService>());
    EXPECT_EQ(one.GetRequiredService<UI::Shared::FeatureFlags::IFeatureFlags>(),
              two.GetRequiredService<UI::Shared::FeatureFlags::IFeatureFlags>());
    // Both come from the same scope and still differ, so the handler is made anew for each
    // request. The checks across two scopes cannot tell that from one instance per scope.
    EXPECT_NE(one.GetRequiredService<Shared::Services::JwtAuthorizationHandler>(),
              one.GetRequiredService<Shared::Services::JwtAuthorizationHandler>());
    EXPECT_NE(one.GetRequiredService<Shared::Services::IUpdateService>(),
              two.GetRequiredService<Shared::Services::IUpdateService>());

    // The chat input's media services: uploads per scope, the recorder for the process.
    using namespace UI::Shared::Services;
    EXPECT_NE(one.GetRequiredService<IImageUploadService>(),
              two.GetRequiredService<IImageUploadService>());
    EXPECT_NE(one.GetRequiredService<IAudioTranscriptionService>(),
              two.GetRequiredService<IAudioTranscriptionService>());
    auto recorder = one.GetRequiredService<INativeAudioRecorder>();
    EXPECT_EQ(recorder, two.GetRequiredService<INativeAudioRecorder>());
    // The cast gives null for any other recorder class, so this pins the implementation as well as
    // the sharing.
    EXPECT_NE(std::dynamic_pointer_cast<Linux::LinuxAudioRecorder>(recorder), nullptr);
}

TEST_F(HostCompositionTest, OneOfflineDocumentCacheForTheProcessInTheCacheFolder) {
    const auto cacheHome = std::filesystem::temp_directory_path() /
                           ("velmora-cache-home-" + std::to_string(::getpid()));
    const char* previous = std::getenv("XDG_CACHE_HOME");
    // Copied before the variable is changed, since setenv may invalidate the text getenv returned.
    // Afterwards the old pointer is only compared with null, which keeps a variable that was unset
    // apart from one that was set but empty.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    {
        // The host lives in this inner block, so it is destroyed before the variable is restored
        // and the cache folder is deleted.
        auto host = Compose();
        auto first = host.Services->CreateScope();
        auto second = host.Services->CreateScope();
        const auto cache =
            first.Provider().GetRequiredService<Shared::Services::IPdfCacheService>();
        EXPECT_EQ(cache,
                  second.Provider().GetRequiredService<Shared::Services::IPdfCacheService>());
        EXPECT_TRUE(std::filesystem::is_directory(Runtime::XdgFolders::AppCacheFolder() /
                                                  "offline-documents" / "documents"));
    }
    if (previous) {
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CACHE_HOME");
    }
    std::filesystem::remove_all(cacheHome);
}

TEST_F(HostCompositionTest, ConfigurationFallsBackToTwoEntriesOnlyWithoutTheResource) {
    const auto embedded =
        HostConfiguration::Build(HostConfiguration::EmbeddedResource(), "https://api.example/");
    // Build was given an address here, yet the key stays without a value: the address goes into
    // the configuration only through the fallback.
    EXPECT_EQ(embedded.GetValue(HostConfiguration::ServerBaseAddressKey), std::nullopt);
    EXPECT_EQ(embedded.GetValue("ApiConfiguration:Version"), "v1");

    auto host = Compose("https://api.example/", std::nullopt);
    // Compares the whole document, so an extra fallback entry fails the test just as a missing one
    // does.
    EXPECT_EQ(host.Configuration.ToJson(), boost::json::parse(R"({
        "Logging": {"LogLevel": {"Default": "Information"}},
        "ApiConfiguration": {"BaseAddress": "https://api.example/"}})"));

    // The page's image origins: none configured (the API's then), a list, or one text.
    EXPECT_TRUE(HostConfiguration::ImageOrigins(host.Configuration).empty());
    const std::pair<const char*, std::vector<std::string>> images[] = {
        {R"({"ContentSecurity": {"ImageOrigins": ["https://a.example/", "https://b.example/"]}})",
         {"https://a.example/", "https://b.example/"}},
        {R"({"ContentSecurity": {"ImageOrigins": "https://a.example/"}})", {"https://a.example/"}},
    };
    for (const auto& [json, origins] : images) {
        EXPECT_EQ(HostConfiguration::ImageOrigins(HostConfiguration::Build(json, "")), origins)
            << json;
    }

    // Both named clients use the server address of the build, never the configuration's.
    auto clients = host.Services->GetRequiredService<Runtime::IHttpClientFactory>();
    EXPECT_EQ(clients->CreateClient(HostComposition::PlainClientName)->BaseAddress(),
              "https://api.example/");
    EXPECT_EQ(clients->CreateClient(HostComposition::AuthenticatedClientName)->BaseAddress(),
              "https://api.example/");
}

TEST_F(HostCompositionTest, AnEndedSessionSendsThePageToLoginUnlessThereAlready) {
    struct Case {
        const char* Address;
        bool LogoutInProgress;
        int ExpectedNavigations;
    };
    // The login route has to match as a whole path: login-help and help/login still navigate.
    // Case, outer slashes, query and fragment do not count, so LOGIN?returnUrl=%2Fchat is already
    // the login page and gives 0 navigations. A logout in progress gives 0 even on chat/42.
    const Case cases[] = {
        {"chat/42", false, 1},    {"", false, 1},
        {"login-help", false, 1}, {"help/login", false, 1},
        {"chat/42", true, 0},     {"login", false, 0},
        {"/Login/", false, 0},    {"LOGIN?returnUrl=%2Fchat", false, 0},
        {"login#form", false, 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Address);
        auto host = Compose();
        auto page = OpenPage(host, item.Address);
        auto authService = page.Provider().GetRequiredService<AuthService>();
        // Set on the scope's one AuthService, the same instance that reports the failure next.
        authService->SetIsLogoutInProgress(item.LogoutInProgress);

        dispatcher.RunUntilComplete(authService->HandleAuthenticationFailure());

        EXPECT_EQ(CountingLoginNavigation::Calls, item.ExpectedNavigations);
        // A skipped navigation is silent too: the console message is for a session that ends with
        // no page attached.
        EXPECT_EQ(console.str(), "");
    }
}

TEST_F(HostCompositionTest, AnEndedSessionWithoutAPageIsWrittenToTheConsole) {
    auto host = Compose();
    // Resolved from the root provider, with no page scope opened, so there is no NavigationManager
    // with an address to send to login.
    auto authService = host.Services->GetRequiredService<AuthService>();
    dispatcher.RunUntilComplete(authService->HandleAuthenticationFailure());

    EXPECT_EQ(CountingLoginNavigation::Calls, 0);
    EXPECT_TRUE(console.str().starts_with(AuthenticationFailedHandler::NotAttachedPrefix))
        << console.str();
}

// The pipeline's own AuthService (in the client factory's scope) ends the session: the page
// still goes to login, through its own navigation manager.
TEST_F(HostCompositionTest, ASessionEndedByThePipelineSendsThePageToLogin) {
    Velmora::Testing::LoopbackServer server;
    // Atomic because the server runs its handlers on threads of its own while the test thread
    // reads the count.
    std::atomic<int> refreshes = 0;
    server.Server().Post("/api/v1/auth/refresh", [&](const auto&, httplib::Response& response) {
        ++refreshes;
        response.status = 401;
    });
    // The report itself would succeed, so the session can end here only through the refused
    // refresh.
    server.Server().Post("/api/v1/engagement/track",
                         [](const auto&, httplib::Response& response) { response.status = 200; });
    server.Start();

    auto host = Compose(server.Url("/"));
    auto tokens = host.Services->GetRequiredService<Shared::Services::ITokenStorage>();
    // An expired access token with a refresh token beside it makes the pipeline try a refresh
    // before it sends the report. The 401 above refuses that, which ends the session.
    dispatcher.RunUntilComplete(tokens->StoreTokensAsync(
        Shared::Testing::Session(Shared::Testing::ExpiredToken(), "refresh-1", "user-1")));
    auto page = OpenPage(host, "chat");
    // The page's own AuthService exists, as it does once the page asked for the signed-in state.
    auto pageAuthService = page.Provider().GetRequiredService<AuthService>();

    auto tracking =
        page.Provider().GetRequiredService<Shared::Services::IEngagementTrackingService>();
    try {
        dispatcher.RunUntilComplete(tracking->TrackRawAsync("opened", 1, std::nullopt, "{}"));
    } catch (...) {
        // Without a session the report is not sent; what matters is where the page went.
    }

    // Exactly one attempt: a refused refresh is not repeated. The next checks follow its effects,
    // from the removed refresh token to a single navigation to login.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(dispatcher.RunUntilComplete(tokens->GetRefreshTokenAsync()), std::nullopt);
    EXPECT_EQ(CountingLoginNavigation::Calls, 1);
    EXPECT_EQ(page.Provider().GetRequiredService<NavigationManager>()->Uri(),
              "app://velmora/login");
}

// Only the authenticated client carries the session's bearer token; AuthService sends on the
// plain one.
TEST_F(HostCompositionTest, OnlyTheAuthenticatedClientCarriesTheBearerToken) {
    Velmora::Testing::LoopbackServer server;
    std::mutex mutex;
    std::map<std::string, std::string> authorization;
    auto record = [&](const httplib::Request& request, httplib::Response& response) {
        // Requests are handled on the server's threads, so the map is locked here and again where
        // the test reads it.
        std::lock_guard lock(mutex);
        // A request without the header gives an empty text, so an empty entry means that the call
        // arrived without a token.
        authorization[request.path] = request.get_header_value("Authorization");
        response.status = request.path.ends_with("login") ? 401 : 200;
    };
    server.Server().Post("/api/v1/engagement/track", record);
    server.Server().Post("/api/v1/auth/login", record);
    // Started after both routes are registered, because the server reads its route table without a
    // lock while it serves.
    server.Start();

    auto host = Compose(server.Url("/"));
    const auto accessToken = Shared::Testing::MakeToken(R"("sub":"user-1")");
    dispatcher.RunUntilComplete(
        host.Services->GetRequiredService<Shared::Services::ITokenStorage>()->StoreTokensAsync(
            Shared::Testing::Session(accessToken, "refresh-1", "user-1")));
    auto page = OpenPage(host, "chat");
    dispatcher.RunUntilComplete(
        page.Provider()
            .GetRequiredService<Shared::Services::IEngagementTrackingService>()
            ->TrackRawAsync("opened", 1, std::nullopt, "{}"));
    // The session is still stored when the login is sent, so a missing header comes from the
    // choice of client and not from a missing token.
    const auto login = dispatcher.RunUntilComplete(
        page.Provider().GetRequiredService<AuthService>()->LoginAsync("ann", "wrong"));

    EXPECT_FALSE(login.Success);
    std::lock_guard lock(mutex);
    EXPECT_EQ(authorization["/api/v1/engagement/track"], "Bearer " + accessToken);
    // Checked first because operator[] would insert an empty text for a path that was never
    // requested, and the comparison below would then pass without any login call.
    ASSERT_TRUE(authorization.contains("/api/v1/auth/login"));
    EXPECT_EQ(authorization["/api/v1/auth/login"], "");
}

}  // namespace
}  // namespace Velmora::Host
