/*
 * Gives page tests one object that holds the fakes and real services a client page needs. Tests
 * first adjust the public members, then Start() registers them in a new container and builds the
 * renderer over it. The members outlive each page, so hub, storage and picker state carries over
 * from one Start() to the next. Whatever replaces a registered member, such as UseGatedKeyring(),
 * has to run before Start(). EndPage() closes a page in an orderly way and also runs on Start()
 * and on destruction.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/auth/AuthenticationStateProvider.h"
#include "components/localization/LocalizationServices.h"
#include "components/localization/StringResourceCatalog.h"
#include "components/routing/NavigationManager.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/TestRenderer.h"
#include "host/HostComposition.h"
#include "host/services/CustomLoginNavigationService.h"
#include "host/services/InstallMenuServiceDesktop.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "shared/auth/AuthTestSupport.h"
#include "shared/services/IAccountPageFactory.h"
#include "shared/services/ICredentialPickerService.h"
#include "shared/services/IUpdateService.h"
#include "shared/services/TokenManager.h"
#include "support/shared/FakeAppStorage.h"
#include "support/shared/FakeWindowServices.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/localization/UiTexts.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/LocalizationServiceDesktop.h"
#include "ui/shell/services/PageStorageOwner.h"
#include "web/Names.h"

namespace Velmora::Host::Testing {

// Feature switches a test sets.
struct TestFeatureFlags : UI::Shared::FeatureFlags::IFeatureFlags {
    // These two switches can be changed between pages; the other features answer off whatever a
    // test does.
    bool AccountCreation = true;
    bool Gamification = false;
    bool AllowAccountCreation() const override { return AccountCreation; }
    bool ShowGamification() const override { return Gamification; }
    bool FdaDrugLookup() const override { return false; }
    bool EnrichedOutputs() const override { return false; }
    bool PatientHandout() const override { return false; }
    bool ResponsePersonalization() const override { return false; }
    bool ShowInAppEvents() const override { return false; }
    bool GuidanceWorkflows() const override { return false; }
};

// A picker whose pick the test answers (or fails).
struct ScriptedCredentialPicker : Shared::Services::ICredentialPickerService {
    bool Supported = true;
    // Counts requests, not answers, so a test can tell that a pick began while it is still open.
    int Picks = 0;
    Runtime::TaskCompletionSource<std::optional<Shared::Services::SavedCredential>> Pending;

    bool IsSupported() const override { return Supported; }
    Runtime::Task<std::optional<Shared::Services::SavedCredential>> PickSavedCredentialAsync(
        Runtime::CancellationToken) override {
        ++Picks;
        // Each pick gets a fresh source, because a completed one cannot be answered again. A test
        // must therefore answer Pending after the pick has begun; the source of an earlier pick is
        // no longer reachable here.
        Pending = Runtime::TaskCompletionSource<std::optional<Shared::Services::SavedCredential>>();
        return Pending.Task();
    }
    Runtime::Task<bool> TrySaveCredentialAsync(std::string, std::string,
                                               Runtime::CancellationToken) override {
        return Runtime::Task<bool>::FromResult(false);
    }
};

// Records which account pages were asked for, in order, and hands out plain native pages. With
// Fail set, Create throws before recording, so Made lists only the pages that were really created.
struct RecordingAccountPages : Shared::Services::IAccountPageFactory {
    std::vector<Shared::Services::AccountPage> Made;
    bool Fail = false;
    std::shared_ptr<Shared::Services::INativePage> Create(
        Shared::Services::AccountPage page) override {
        if (Fail) throw std::runtime_error("no web view");
        Made.push_back(page);
        return std::make_shared<Shared::Services::INativePage>();
    }
};

// An update service whose check answers `Answer` (no update unless a test sets one); it counts
// the checks and downloads nothing.
struct FakeUpdateService : Shared::Services::IUpdateService {
    // Copied into the result when a check is made, so a change affects later checks only.
    Shared::Services::UpdateCheckResult Answer;
    int Checks = 0;

    bool SupportsInAppDownload() const override { return false; }
    Runtime::Task<Shared::Services::UpdateCheckResult> CheckForUpdatesAsync() override {
        // Counted before the answer is built, and the answer is already complete, so a caller does
        // not have to wait for a later turn.
        ++Checks;
        return Runtime::Task<Shared::Services::UpdateCheckResult>::FromResult(Answer);
    }
    Runtime::Task<bool> DownloadUpdateAsync(std::string) override {
        return Runtime::Task<bool>::FromResult(false);
    }
    Runtime::Task<bool> DownloadUpdateWithProgressAsync(std::string, ProgressReceiver,
                                                        Runtime::CancellationToken) override {
        return Runtime::Task<bool>::FromResult(false);
    }
    Runtime::Task<bool> InstallUpdateAsync() override {
        return Runtime::Task<bool>::FromResult(false);
    }
    std::string GetCurrentVersion() override { return "1.0.0"; }
    Runtime::Task<> SetUpdateCheckEnabled(bool) override { return Runtime::CompletedTask(); }
    Runtime::Task<bool> IsUpdateCheckEnabled() override {
        return Runtime::Task<bool>::FromResult(true);
    }
    Runtime::Task<> SetDismissedVersion(std::string) override { return Runtime::CompletedTask(); }
    Runtime::Task<std::optional<std::string>> GetDismissedVersion() override {
        return Runtime::Task<std::optional<std::string>>::FromResult(std::nullopt);
    }
};

// A token store behind a gate: while held, reads wait until the test opens it, as the keyring
// answers from the thread pool on a later turn of the loop.
class GatedTokenStorage : public Shared::Services::ITokenStorage {
public:
    explicit GatedTokenStorage(std::shared_ptr<Shared::Services::ITokenStorage> inner)
        : inner_(std::move(inner)) {}

    // Closes the gate for reads that start from now on. The gate has to be new, since an opened
    // one stays completed and would let reads through. Open() completes only the current gate, so
    // a read still waiting on the old one would not be woken by it; open the gate before holding
    // it again.
    void Hold() {
        held_ = true;
        gate_ = Runtime::TaskCompletionSource<>();
    }
    void Open() {
        // Cleared before the gate completes, so that a read started by a resumed waiter goes
        // straight to the inner store.
        held_ = false;
        gate_.TrySetResult();
    }

    Runtime::Task<std::optional<std::string>> GetAccessTokenAsync() override {
        // The flag is looked at once, when the read starts. The inner store is read only after the
        // gate opens, so the caller gets the value stored by then, not the one from when it asked.
        if (held_) co_await gate_.Task();
        co_return co_await inner_->GetAccessTokenAsync();
    }
    Runtime::Task<std::optional<std::string>> GetRefreshTokenAsync() override {
        if (held_) co_await gate_.Task();
        co_return co_await inner_->GetRefreshTokenAsync();
    }
    Runtime::Task<std::optional<std::string>> GetUserIdAsync() override {
        if (held_) co_await gate_.Task();
        co_return co_await inner_->GetUserIdAsync();
    }
    // Writes and clearing are not gated, so a session can be stored while reads are still held.
    Runtime::Task<> StoreTokensAsync(Shared::Models::Auth::LoginResponse response) override {
        return inner_->StoreTokensAsync(std::move(response));
    }
    Runtime::Task<> UpdateAccessTokenAsync(std::string accessToken) override {
        return inner_->UpdateAccessTokenAsync(std::move(accessToken));
    }
    Runtime::Task<> ClearTokensAsync() override { return inner_->ClearTokensAsync(); }

private:
    std::shared_ptr<Shared::Services::ITokenStorage> inner_;
    // Held from construction, so a page opened right away is already waiting when the test first
    // looks at it.
    bool held_ = true;
    Runtime::TaskCompletionSource<> gate_;
};

// Both named clients on the rig's fake server.
struct FakeClientFactory : Runtime::IHttpClientFactory {
    // Has to be set before a client is created; the rig's constructor does it. The requested name
    // is ignored, so each name leads to the same client.
    std::shared_ptr<Runtime::HttpClient> Client;
    std::shared_ptr<Runtime::HttpClient> CreateClient(std::string_view) override { return Client; }
};

// What the client's pages find in their page scope, over fakes: a fake server behind a real
// AuthService, the real UI state hub over an in-memory store, the real texts.
struct ClientPageRig {
    ClientPageRig() {
        // Base address and current address are both the start page. A test of another page
        // initializes again before Start(), as the login tests do.
        Navigation->Initialize("app://velmora/", "app://velmora/");
        Clients->Client = Auth.Client;
        // A default answer for the script call made at sign-in; a test can set up another one, for
        // example a failing call.
        Js->Setup(std::string(Names::ScriptFunctions::BindStorageToUser)).Returns(false);
    }
    ~ClientPageRig() {
        // The page must end while the services it uses are still alive.
        EndPage();
        // The language is set for the whole process, so a test that switched to Arabic would
        // otherwise leave it to the next test.
        UI::Shared::Services::LocalizationServiceBase::ApplyToProcess("en");
    }

    // Whatever the server is asked: sign-in answers Session, chat settings ChatSettings.
    void AnswerWith(
        std::function<Shared::Testing::FakeAnswer(const Shared::Testing::SentRequest&)> responder) {
        Auth.Server->SetResponder(std::move(responder));
    }

    // A new page (the previous one ends first: its dispatcher stops being the current one).
    Components::Testing::TestRenderer& Start() {
        EndPage();
        Runtime::ServiceCollection services;
        auto catalog = std::make_shared<Components::StringResourceCatalog>();
        // The catalog is filled before the localization services receive it.
        UI::Shared::Localization::UiTexts::AddTo(*catalog);
        Components::LocalizationServices::Add<UI::Shared::Localization::SharedResource>(services,
                                                                                        catalog);
        services.AddSingleton<Components::NavigationManager>(Navigation);
        services.AddSingleton<Components::IJSRuntime>(Js);
        // The service is registered as it stands now. Assigning Service after this point does not
        // reach the page that is already built.
        services.AddSingleton<Shared::Services::AuthService>(Service);
        services.AddSingleton<UI::Shared::Services::DataTransferService>(Hub);
        services.AddSingleton<UI::Shared::Services::ILocalizationService>(Localization);
        services.AddSingleton<UI::Shared::FeatureFlags::IFeatureFlags>(Flags);
        services.AddSingleton<Shared::Services::IApiUrlBuilder>(Auth.Urls);
        services.AddSingleton<Runtime::IHttpClientFactory>(Clients);
        services.AddSingleton<Shared::Services::ICredentialPickerService>(Picker);
        services.AddSingleton<Shared::Services::IWindowServices>(Window);
        services.AddSingleton<Shared::Services::IAccountPageFactory>(AccountPages);
        // Built over the rig's own Navigation, so its redirects show up in Path() and Uri().
        services.AddSingleton<UI::Shared::Services::IAuthNavigationService>(
            std::make_shared<Services::CustomLoginNavigationService>(Navigation));
        // AuthState is null unless a test assigned one before Start().
        services.AddSingleton<Components::AuthenticationStateProvider>(AuthState);
        services.AddSingleton<Shared::Services::IInstallMenuService>(
            std::make_shared<Services::InstallMenuServiceDesktop>());
        services.AddSingleton<Shared::Services::IUpdateService>(Updates);
        services.AddSingleton<Runtime::ILoggerFactory>(std::make_shared<Runtime::LoggerFactory>());
        // Created here rather than kept as a member, so each page gets its own owner, while the
        // script runtime behind it is shared.
        services.AddSingleton<UI::Shared::Services::PageStorageOwner>(
            std::make_shared<UI::Shared::Services::PageStorageOwner>(Js));
        Page = std::make_unique<Components::Testing::TestRenderer>(services.BuildServiceProvider());
        return *Page;
    }

    // Stores a session as a sign-in would (the fake store completes at once).
    void StoreSession(std::string accessToken, std::string userId = "u1") {
        // The refresh token is fixed as "refresh-1"; a test can tell it from the one a renewal
        // returns, such as "refresh-2".
        Runtime::FireAndForget(Auth.Store->StoreTokensAsync(Shared::Testing::Session(
                                   std::move(accessToken), "refresh-1", std::move(userId))),
                               "storing a test session");
    }

    // The page's AuthService reads the stored session through a gate (held at first).
    std::shared_ptr<GatedTokenStorage> UseGatedKeyring() {
        // The gate wraps the same store that StoreSession() and SignOut() write to, so both still
        // work on what the page reads. Only Service is replaced, which is why this has to come
        // before Start().
        auto keyring = std::make_shared<GatedTokenStorage>(Auth.Store);
        Service = std::make_shared<Shared::Services::AuthService>(
            Auth.Client, keyring, std::make_shared<Shared::Services::TokenManager>(), Auth.Urls,
            std::string(Shared::Testing::AuthServiceRig::AppType), Auth.Device, Auth.Notifier);
        return keyring;
    }

    // Clears the stored tokens only. The hub keeps its user and loaded state, and an open page is
    // not told.
    void SignOut() {
        Runtime::FireAndForget(Auth.Store->ClearTokensAsync(), "clearing a test session");
    }

    // Ends the page; a saved-password pick it still waits for is dismissed first.
    void EndPage() {
        if (!Page) return;
        // Uses the Try form because the pick may already be answered, or none may have begun.
        Picker->Pending.TrySetResult(std::nullopt);
        // Lets the code waiting for the pick run to its end while the page still exists; only then
        // is the page destroyed.
        Page->RunUntilIdle();
        Page.reset();
    }

    std::string Path() const { return Navigation->ToBaseRelativePath(Navigation->Uri()); }

    // The order of the members matters. Service is built from Auth, Localization from Storage, and
    // Hub from both Storage and Localization, so each has to be declared after what it uses.
    Shared::Testing::AuthServiceRig Auth;
    std::shared_ptr<Shared::Services::AuthService> Service = Auth.NewService();
    std::shared_ptr<Components::NavigationManager> Navigation =
        std::make_shared<Components::NavigationManager>();
    std::shared_ptr<Components::Testing::FakeJSRuntime> Js =
        std::make_shared<Components::Testing::FakeJSRuntime>();
    std::shared_ptr<Shared::Testing::FakeAppStorage> Storage =
        std::make_shared<Shared::Testing::FakeAppStorage>();
    std::shared_ptr<UI::Shared::Services::ILocalizationService> Localization =
        std::make_shared<Desktop::Services::LocalizationServiceDesktop>(Storage);
    std::shared_ptr<UI::Shared::Services::DataTransferService> Hub =
        std::make_shared<UI::Shared::Services::DataTransferService>(Storage, Localization);
    std::shared_ptr<TestFeatureFlags> Flags = std::make_shared<TestFeatureFlags>();
    std::shared_ptr<FakeClientFactory> Clients = std::make_shared<FakeClientFactory>();
    std::shared_ptr<ScriptedCredentialPicker> Picker = std::make_shared<ScriptedCredentialPicker>();
    std::shared_ptr<Shared::Testing::FakeWindowServices> Window =
        std::make_shared<Shared::Testing::FakeWindowServices>();
    std::shared_ptr<RecordingAccountPages> AccountPages = std::make_shared<RecordingAccountPages>();
    std::shared_ptr<FakeUpdateService> Updates = std::make_shared<FakeUpdateService>();
    std::shared_ptr<Components::AuthenticationStateProvider> AuthState;
    // Declared last, so it would be destroyed before the services it uses even without EndPage().
    // It is null until Start() and again after EndPage().
    std::unique_ptr<Components::Testing::TestRenderer> Page;
};

}  // namespace Velmora::Host::Testing
