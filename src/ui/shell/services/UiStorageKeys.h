#pragma once

#include <string_view>

namespace Velmora::UI::Shared::Services {

// Preference keys of IAppStorage that the UI shell owns. Only C++ reads them.
struct UiStorageKeys {
    // The UI state document of DataTransferService.
    static constexpr std::string_view UiState = "Velmora.UiState";
    // The address to return to after the next sign-in; survives a reset of the UI state.
    static constexpr std::string_view ReturnUrl = "Velmora.PostLoginReturnUrl";
    // The culture code the member chose last.
    static constexpr std::string_view Culture = "Velmora.Culture";
};

}  // namespace Velmora::UI::Shared::Services
