#pragma once

#include <ostream>
#include <string>

namespace Velmora::Shared::Services {

// A user name and password the system saved for the account website. Compared by value
// (ordinal); its printed form names the user and never shows the password.
struct SavedCredential {
    std::string Username;
    std::string Password;

    bool operator==(const SavedCredential&) const = default;

    std::string ToString() const { return "SavedCredential { Username = " + Username + " }"; }
    friend std::ostream& operator<<(std::ostream& out, const SavedCredential& credential) {
        return out << credential.ToString();
    }
};

}  // namespace Velmora::Shared::Services
