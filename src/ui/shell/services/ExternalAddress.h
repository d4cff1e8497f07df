#pragma once

#include <string_view>

namespace Velmora::UI::Shared::Services {

// Addresses from the server that a screen hands to the system browser: only an absolute https
// address with a host, no user information and no spaces or control characters is opened.
class ExternalAddress {
public:
    static bool IsOpenable(std::string_view address);

    // The text that tells the member an address was not opened, and why.
    static constexpr std::string_view RefusedTextKey = "Library.AddressRefused";
};

}  // namespace Velmora::UI::Shared::Services
