#pragma once

#include <optional>
#include <string>

namespace Velmora::Components {

// How NavigationManager::NavigateTo goes to an address.
struct NavigationOptions {
    // Load the page afresh: the page, its components and its service scope are created again.
    bool ForceLoad = false;
    // Replace the current history entry instead of adding one.
    bool ReplaceHistoryEntry = false;
    // State kept with the history entry, handed to location-changing handlers and listeners.
    std::optional<std::string> HistoryEntryState;
};

}  // namespace Velmora::Components
