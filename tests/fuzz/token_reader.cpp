// The token reader: claims and expiry of a compact JWT as the server hands it out. Anything but
// MalformedTokenException escaping is a finding.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/services/MalformedTokenException.h"
#include "shared/services/TokenManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Velmora::Shared::Services::MalformedTokenException;
    using Velmora::Shared::Services::TokenManager;
    const std::string_view token(reinterpret_cast<const char*>(data), size);
    const TokenManager tokens;
    try {
        tokens.GetClaimsFromToken(token);
        tokens.GetEntitlement(token, "email");
        tokens.IsTokenExpired(token,
                              TokenManager::Clock::time_point(std::chrono::seconds(1700000000)));
    } catch (const MalformedTokenException&) {
    }
    return 0;
}
