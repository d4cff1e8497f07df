#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Shared::Services {

enum class KeychainErrorKind {
    // No keychain to talk to: no session bus, no Secret Service, or the unlock was dismissed.
    Unavailable,
    // The service did not answer in time; the same call may work when tried again.
    Transient,
    // Anything else.
    Other,
};

// A keychain call failed. The message names the failure as the keychain reported it; it never
// contains a stored value.
class KeychainException : public std::runtime_error {
public:
    KeychainException(KeychainErrorKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}

    KeychainErrorKind Kind() const noexcept { return kind_; }

private:
    KeychainErrorKind kind_;
};

}  // namespace Velmora::Shared::Services
