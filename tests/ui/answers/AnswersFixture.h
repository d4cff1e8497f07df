/*
 * Gives the tests of the answer components a page to render on and handles to the services behind
 * it. The constructor registers the fixture's own objects and then builds the page from them, so a
 * test and the components work on the same instances: a test changes flags or storage, renders,
 * clicks, and then reads the script calls, the events or the address. Members are initialised in
 * the order they are declared, before the constructor's body runs, so storage and localization
 * have to stand above dataTransfer, which takes both.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/routing/NavigationManager.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/http/HttpClientFactory.h"
#include "runtime/logging/LoggerFactory.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"
#include "shared/services/IEngagementTrackingService.h"
#include "support/shared/FakeAppStorage.h"
#include "ui/answers/TestTexts.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/LocalizationServiceDesktop.h"

namespace Velmora::UI::Answers::Testing {

// One tracking call as it was made; an absent value stays apart from an empty one, so tests can
// check that no target was given.
struct TrackedEvent {
    std::string EventType;
    std::optional<int> MessageId;
    std::optional<std::string> TargetKey;
    std::optional<std::string> PayloadJson;
};

class RecordingEngagement : public Velmora::Shared::Services::IEngagementTrackingService {
public:
    Runtime::Task<> TrackRawAsync(std::string eventType, std::optional<int> messageId,
                                  std::optional<std::string> targetKey,
                                  std::optional<std::string> payloadJson) override {
        // The arguments are taken by value and belong to the coroutine, so they can be moved.
        // Events are added in call order and pile up until a test clears them.
        Events.push_back(
            {std::move(eventType), messageId, std::move(targetKey), std::move(payloadJson)});
        co_return;
    }
    std::vector<TrackedEvent> Events;
};

// Answers with fixed values, except for the two flags that are read from the fields below at each
// call, so a change counts from the next time a component asks.
class AnswerFlags : public UI::Shared::FeatureFlags::IFeatureFlags {
public:
    bool AllowAccountCreation() const override { return true; }
    bool ShowGamification() const override { return false; }
    bool FdaDrugLookup() const override { return true; }
    bool EnrichedOutputs() const override { return Enriched; }
    bool PatientHandout() const override { return Handout; }
    bool ResponsePersonalization() const override { return true; }
    bool ShowInAppEvents() const override { return true; }
    bool GuidanceWorkflows() const override { return true; }
    bool Enriched = true;
    // Off by default: a test of the handout has to turn it on.
    bool Handout = false;
};

// The answer components' services: a recording page script, the real localization and UI state
// over in-memory storage, an in-memory navigation manager and a recording engagement tracker.
class AnswersFixture : public ::testing::Test {
protected:
    AnswersFixture() {
        // The start address is set before any component can ask for it, and tests compare with it
        // to show that no navigation took place.
        navigation->Initialize("app://velmora/", "app://velmora/chat");
        Runtime::ServiceCollection services;
        services.AddSingleton<Components::IJSRuntime>(js);
        services.AddSingleton<UI::Shared::Services::ILocalizationService>(localization);
        services
            .AddSingleton<Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>(
                MakeLocalizer());
        services.AddSingleton<UI::Shared::Services::DataTransferService>(dataTransfer);
        services.AddSingleton<Components::NavigationManager>(navigation);
        services.AddSingleton<Velmora::Shared::Services::IEngagementTrackingService>(engagement);
        services.AddSingleton<UI::Shared::FeatureFlags::IFeatureFlags>(flags);
        services.AddSingleton<Velmora::Shared::Services::IApiUrlBuilder>(
            std::make_shared<Velmora::Shared::Services::ApiUrlBuilder>(
                Velmora::Shared::Models::Configuration::ApiConfiguration{}));
        services.AddSingleton<Runtime::ILoggerFactory>(std::make_shared<Runtime::LoggerFactory>());
        Runtime::HttpClientFactory::AddTo(services, Runtime::HttpClientFactoryOptions{});
        // Has to come last, because the provider is built from the registrations made above.
        page = std::make_unique<Components::Testing::TestRenderer>(services.BuildServiceProvider());
    }

    std::shared_ptr<Components::Testing::FakeJSRuntime> js =
        std::make_shared<Components::Testing::FakeJSRuntime>();
    // Shared by localization and dataTransfer, so a failure set here reaches whatever either of
    // them saves.
    std::shared_ptr<Velmora::Shared::Testing::FakeAppStorage> storage =
        std::make_shared<Velmora::Shared::Testing::FakeAppStorage>();
    // The lookup handed in finds nothing for any name, so it brings no value of its own into a
    // test.
    std::shared_ptr<Desktop::Services::LocalizationServiceDesktop> localization =
        std::make_shared<Desktop::Services::LocalizationServiceDesktop>(
            storage, [](const char*) { return std::optional<std::string>(); });
    std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer =
        std::make_shared<UI::Shared::Services::DataTransferService>(storage, localization);
    std::shared_ptr<Components::NavigationManager> navigation =
        std::make_shared<Components::NavigationManager>();
    std::shared_ptr<RecordingEngagement> engagement = std::make_shared<RecordingEngagement>();
    std::shared_ptr<AnswerFlags> flags = std::make_shared<AnswerFlags>();
    // Declared last and so destroyed first, while the fixture's other members still exist.
    std::unique_ptr<Components::Testing::TestRenderer> page;
};

}  // namespace Velmora::UI::Answers::Testing
