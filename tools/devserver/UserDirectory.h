#pragma once

#include <boost/describe/class.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DevServer {

class SampleData;

// A member account of the dev server. Passwords are kept as PBKDF2 hashes and member-system
// tokens as SHA-256 hashes, never in the clear.
struct DevUser {
    std::string Id;
    std::string UserName;
    std::string Email;
    std::string FirstName;
    std::string LastName;
    std::string ExternalUserId;
    std::string Persona;
    std::string PasswordHash;
    std::string ImisTokenSha256;
    bool AgreementsAccepted = false;
    bool UnreadAnnouncements = false;
    bool GamificationEnabled = true;
    bool PersonaPromptingEnabled = true;
};
BOOST_DESCRIBE_STRUCT(DevUser, (),
                      (Id, UserName, Email, FirstName, LastName, ExternalUserId, Persona,
                       PasswordHash, ImisTokenSha256, AgreementsAccepted, UnreadAnnouncements,
                       GamificationEnabled, PersonaPromptingEnabled))

// An organisation whose members sign in with its domain key and an address of its mail domain.
struct OrganisationDomain {
    std::string Key;
    std::string EmailDomain;
};
BOOST_DESCRIBE_STRUCT(OrganisationDomain, (), (Key, EmailDomain))

// The accounts of one server run: the sample users of auth/users.json plus those created while
// it runs. Safe to use from the server's threads at once; hands out copies.
class UserDirectory {
public:
    // Throws std::runtime_error for a users file that exists but cannot be read.
    explicit UserDirectory(const SampleData& data);

    std::optional<DevUser> FindById(std::string_view id) const;
    // The user whose user name or e-mail address is `name`, ignoring case.
    std::optional<DevUser> FindByName(std::string_view name) const;
    // The user whose user name or e-mail address is `name` (ignoring case) and whose password
    // is `password`.
    std::optional<DevUser> CheckPassword(std::string_view name, std::string_view password) const;
    std::optional<DevUser> FindByImisToken(std::string_view token) const;

    // Adds an account unless its e-mail address or user name is taken; gives it an id.
    std::optional<DevUser> TryAdd(DevUser user);
    // The member of the organisation `domainKey` with that address, made on first sign-in;
    // nothing for an unknown key or an address outside the organisation's mail domain.
    std::optional<DevUser> SignInDomainMember(std::string_view domainKey, std::string_view email,
                                              const std::optional<std::string>& firstName,
                                              const std::optional<std::string>& lastName);

    // Applies `change` to the stored account; the changed copy, or nothing for an unknown id.
    std::optional<DevUser> Update(std::string_view id, const std::function<void(DevUser&)>& change);

private:
    DevUser* Find(std::string_view id);
    bool IsTaken(const DevUser& user) const;
    std::string NextId();

    mutable std::mutex mutex_;
    std::vector<DevUser> users_;
    std::vector<OrganisationDomain> domains_;
    int nextId_ = 5000;
};

}  // namespace Velmora::DevServer
