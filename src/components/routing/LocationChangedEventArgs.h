#pragma once

#include <optional>
#include <string>

namespace Velmora::Components {

// The address the page moved to. IsNavigationIntercepted is true when the move began in the page
// (a link, the back and forward buttons) rather than in a NavigateTo call.
struct LocationChangedEventArgs {
    std::string Location;
    bool IsNavigationIntercepted = false;
    std::optional<std::string> HistoryEntryState;
};

}  // namespace Velmora::Components
