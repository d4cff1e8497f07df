#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/tasks/CancellationToken.h"

namespace Velmora::Components {

// A navigation about to happen, as a location-changing handler sees it. A handler may call
// PreventNavigation(). The token is cancelled when a newer navigation replaces this one, so a
// handler that still waits can stop. Copies share the same navigation.
class LocationChangingContext {
public:
    LocationChangingContext(std::string targetLocation,
                            std::optional<std::string> historyEntryState,
                            bool isNavigationIntercepted, Runtime::CancellationToken token)
        : state_(
              std::make_shared<State>(State{std::move(targetLocation), std::move(historyEntryState),
                                            isNavigationIntercepted, token, false})) {}

    // The absolute address of the target.
    const std::string& TargetLocation() const { return state_->TargetLocation; }
    const std::optional<std::string>& HistoryEntryState() const {
        return state_->HistoryEntryState;
    }
    bool IsNavigationIntercepted() const { return state_->IsNavigationIntercepted; }
    Runtime::CancellationToken CancellationToken() const { return state_->Token; }

    void PreventNavigation() const { state_->Prevented = true; }
    bool DidPreventNavigation() const { return state_->Prevented; }

private:
    struct State {
        std::string TargetLocation;
        std::optional<std::string> HistoryEntryState;
        bool IsNavigationIntercepted;
        Runtime::CancellationToken Token;
        bool Prevented;
    };
    std::shared_ptr<State> state_;
};

}  // namespace Velmora::Components
