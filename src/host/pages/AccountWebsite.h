#pragma once

#include <string>
#include <string_view>

namespace Velmora::Host::Pages {

// The account website's pages the client opens natively, below one base address.
struct AccountWebsite {
    static constexpr std::string_view ForgotPasswordPath = "account/forgot-password";
    static constexpr std::string_view ForgotUsernamePath = "account/forgot-username";
    static constexpr std::string_view RegisterPath = "account/register";
    // Where the website ends each flow; reaching it closes the native page.
    static constexpr std::string_view EndOfFlowPath = "account/done";

    // "https://account.example.org/" (with the trailing '/').
    std::string BaseAddress;

    std::string AddressOf(std::string_view path) const { return BaseAddress + std::string(path); }
    std::string EndOfFlowAddress() const { return AddressOf(EndOfFlowPath); }
    // "https://account.example.org", what the pages' views may browse.
    std::string Origin() const;

    // Whether `reached` begins with the end-of-flow address, ignoring ASCII letter case.
    static bool IsEndOfFlow(std::string_view reached, std::string_view endOfFlowAddress);
};

}  // namespace Velmora::Host::Pages
