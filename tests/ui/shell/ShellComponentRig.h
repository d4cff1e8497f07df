/*
 * Provides a fixture that assembles a page's service container and renderer for component tests.
 * The constructor registers the fakes, and the first call to Page adds the AuthService, builds the
 * provider, opens a scope and creates the renderer; Service goes through Page as well. Registered
 * objects are also fixture members, so a test steers a fake or reads its records through the same
 * instance the components use. Extra registrations and a different token store therefore have to
 * be in place before the first Page or Service call.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/interop/IJSRuntime.h"
#include "components/localization/LocalizationServices.h"
#include "components/routing/NavigationManager.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/di/ServiceScope.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/LoggerFactory.h"
#include "shared/auth/AuthTestSupport.h"
#include "shared/services/IInstallMenuService.h"
#include "ui/shell/ScriptedAppStorage.h"
#include "ui/shell/UiShellServices.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SupportedCultures.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/LocalizationServiceBase.h"

namespace Velmora::UI::Shared::Testing {

// Only gamification and in-app events can be switched; the other features are fixed on. The
// getters read the fields on each call, so a change made after the page is built shows at the next
// query.
struct FakeFeatureFlags : FeatureFlags::IFeatureFlags {
    bool Gamification = false;
    bool InAppEvents = true;
    bool AllowAccountCreation() const override { return true; }
    bool ShowGamification() const override { return Gamification; }
    bool FdaDrugLookup() const override { return true; }
    bool EnrichedOutputs() const override { return true; }
    bool PatientHandout() const override { return true; }
    bool ResponsePersonalization() const override { return true; }
    bool ShowInAppEvents() const override { return InAppEvents; }
    bool GuidanceWorkflows() const override { return true; }
};

// The menu stays hidden unless a test sets Show.
struct FakeInstallMenu : Velmora::Shared::Services::IInstallMenuService {
    bool Show = false;
    bool ShouldShowInstallMenu() const override { return Show; }
};

// Every named client goes to the one fake server; the names asked for are kept.
struct FakeClientFactory : Runtime::IHttpClientFactory {
    // Null until the rig's constructor assigns it, which happens before any component can ask for
    // a client.
    std::shared_ptr<Velmora::Shared::Testing::FakeHttpHandler> Server;
    std::vector<std::string> Names;
    std::shared_ptr<Runtime::HttpClient> CreateClient(std::string_view name) override {
        Names.emplace_back(name);
        return Velmora::Shared::Testing::AuthServiceRig::MakeClient(Server);
    }
};

// Keeps every log entry.
struct LogRecorder : Runtime::ILogSink {
    // Holds copies in the order written, so entries can be inspected after the action that logged
    // them.
    std::vector<Runtime::LogEntry> Entries;
    void Write(const Runtime::LogEntry& entry) override { Entries.push_back(entry); }
};

// The services a shell component gets in the page's scope, with fakes for the host's parts, a
// real AuthService over a fake server, the real localization and state hub, and the recording
// script runtime.
class ShellComponentRig : public ::testing::Test {
protected:
    ShellComponentRig() {
        // Tests start with stored credentials for user-1. The store is only set here; the
        // AuthService is created from it later, in Page, so a test can still replace it.
        auth.Store = std::make_shared<Velmora::Shared::Testing::FakeTokenStorage>(
            Velmora::Shared::Testing::MakeToken(), "refresh", "user-1");
        // Named clients share the auth rig's server, so RequestsTo finds their requests too.
        clients->Server = auth.Server;
        // Both the sink's level and the factory's minimum are lowered to Trace, so neither filter
        // hides an entry from the recorder.
        loggers->AddSink(logs, Runtime::LogLevel::Trace);
        loggers->SetMinimumLevel(Runtime::LogLevel::Trace);
        navigation->Initialize("app://velmora/", "app://velmora/");

        services.AddSingleton<Velmora::Shared::Services::IAppStorage>(storage);
        UiShellServices::Add(services,
                             std::make_shared<Velmora::Components::StringResourceCatalog>());
        services.AddSingleton<Velmora::Components::IJSRuntime>(js);
        services.AddSingleton<Velmora::Components::NavigationManager>(navigation);
        services.AddSingleton<Runtime::IHttpClientFactory>(clients);
        services.AddSingleton<Runtime::ILoggerFactory>(loggers);
        services.AddSingleton<FeatureFlags::IFeatureFlags>(flags);
        services.AddSingleton<Velmora::Shared::Services::IInstallMenuService>(installMenu);
        // Components build their addresses from the auth rig's own URL table, so a test can take
        // the path for RequestsTo from auth.Urls.
        services.AddSingleton<Velmora::Shared::Services::IApiUrlBuilder>(auth.Urls);
    }

    // The culture belongs to the process, not to the fixture. Without this, a test that switches
    // the language would change the texts seen by the tests that run after it.
    ~ShellComponentRig() override {
        Services::LocalizationServiceBase::ApplyToProcess(
            Localization::SupportedCultures::Default().Code);
    }

    // Builds the provider and the renderer, with an AuthService over auth.Store as it is then;
    // register further services before.
    Velmora::Components::Testing::TestRenderer& Page() {
        // Only the first call builds. Later calls return the same renderer with the same scope, so
        // state carries over within one test.
        if (!page) {
            services.AddSingleton<Velmora::Shared::Services::AuthService>(auth.NewService());
            provider = services.BuildServiceProvider();
            scope.emplace(provider->CreateScope());
            // The renderer gets shared ownership of the scope's provider and resolves from that
            // scope, not from the root.
            page = std::make_unique<Velmora::Components::Testing::TestRenderer>(
                scope->Provider().shared_from_this());
        }
        return *page;
    }

    // Calls Page first because scope is empty until then. Resolving from the renderer's scope
    // gives a test the same scoped instance that the components receive.
    template <class T>
    std::shared_ptr<T> Service() {
        Page();
        return scope->Provider().GetRequiredService<T>();
    }

    // The requests the fake server saw for `path` (the path as the URL table writes it).
    std::vector<Velmora::Shared::Testing::SentRequest> RequestsTo(const std::string& path) const {
        return auth.Server->RequestsTo(path);
    }

    Velmora::Shared::Testing::AuthServiceRig auth;
    std::shared_ptr<ScriptedAppStorage> storage = std::make_shared<ScriptedAppStorage>();
    std::shared_ptr<Velmora::Components::Testing::FakeJSRuntime> js =
        std::make_shared<Velmora::Components::Testing::FakeJSRuntime>();
    std::shared_ptr<Velmora::Components::NavigationManager> navigation =
        std::make_shared<Velmora::Components::NavigationManager>();
    std::shared_ptr<FakeClientFactory> clients = std::make_shared<FakeClientFactory>();
    std::shared_ptr<Runtime::LoggerFactory> loggers = std::make_shared<Runtime::LoggerFactory>();
    std::shared_ptr<LogRecorder> logs = std::make_shared<LogRecorder>();
    std::shared_ptr<FakeFeatureFlags> flags = std::make_shared<FakeFeatureFlags>();
    std::shared_ptr<FakeInstallMenu> installMenu = std::make_shared<FakeInstallMenu>();
    Runtime::ServiceCollection services;
    // Members are destroyed in reverse order of declaration: the page goes first, then the scope,
    // then the provider, and the fakes last. Moving these lines could let a service outlive what
    // it uses.
    std::shared_ptr<Runtime::ServiceProvider> provider;
    std::optional<Runtime::ServiceScope> scope;
    std::unique_ptr<Velmora::Components::Testing::TestRenderer> page;
};

}  // namespace Velmora::UI::Shared::Testing
