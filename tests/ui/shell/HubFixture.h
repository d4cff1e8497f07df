/*
 * Builds a data hub for tests from scripted storage and a localization service that shares that
 * storage, so a change made through one can be seen through the others. Event raises are tallied
 * by counters whose subscriptions the fixture holds.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ui/shell/ScriptedAppStorage.h"
#include "ui/shell/localization/SupportedCultures.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/LocalizationServiceDesktop.h"

namespace Velmora::UI::Shared::Testing {

inline Velmora::Shared::Models::Gamification::BadgeEarnedResult Badge(std::string key) {
    Velmora::Shared::Models::Gamification::BadgeEarnedResult badge;
    badge.BadgeKey = std::move(key);
    return badge;
}

// A hub over in-memory storage and the real localization service, with a clock the test sets.
class HubFixture : public ::testing::Test {
protected:
    // The environment lookup finds nothing, so the locale of the machine running the tests cannot
    // decide the culture. The clock reads `now` at each call, so assigning `now` in a test moves
    // the hub's time.
    HubFixture()
        : storage(std::make_shared<ScriptedAppStorage>()),
          localization(std::make_shared<Desktop::Services::LocalizationServiceDesktop>(
              storage, [](const char*) { return std::optional<std::string>(); })),
          hub(storage, localization, [this] { return now; }) {}

    // The culture is process-wide, so a test that switched it would otherwise affect the next one.
    ~HubFixture() override {
        Services::LocalizationServiceBase::ApplyToProcess(
            Localization::SupportedCultures::Default().Code);
    }

    // Counts the raises of `event` for as long as the fixture lives.
    template <class... Args>
    std::shared_ptr<int> CountRaises(Runtime::Event<Args...>& event) {
        auto count = std::make_shared<int>(0);
        subscriptions.push_back(event.Subscribe([count](Args...) { ++*count; }));
        return count;
    }

    Runtime::DateTime now{2026, 3, 1, 12, 0, 0, 0, Runtime::DateTimeKind::Utc};
    std::shared_ptr<ScriptedAppStorage> storage;
    std::shared_ptr<Desktop::Services::LocalizationServiceDesktop> localization;
    Services::DataTransferService hub;
    // Declared last and so destroyed first, while the hub is still alive.
    std::vector<Runtime::EventSubscription> subscriptions;
};

}  // namespace Velmora::UI::Shared::Testing
