/*
 * Loads accounts and mail domains from the sample data once, then answers lookups, sign-ins and
 * changes from two in-memory vectors, with nothing written back to the data. One mutex guards the
 * accounts and the id counter. Find, IsTaken and NextId take no lock themselves: their callers
 * hold it already, and since std::mutex is not recursive, code under the lock must not call the
 * public methods. Lookups scan linearly and return the first match.
 */
#include "devserver/UserDirectory.h"

#include <stdexcept>

#include "devserver/DevCrypto.h"
#include "devserver/SampleData.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/text/TextCompare.h"

namespace Velmora::DevServer {

namespace {

constexpr std::string_view UsersFile = "auth/users.json";

struct UsersDocument {
    std::vector<DevUser> Users;
    std::vector<OrganisationDomain> Domains;
};
BOOST_DESCRIBE_STRUCT(UsersDocument, (), (Users, Domains))

bool SameText(std::string_view left, std::string_view right) {
    return Runtime::TextCompare::Equals(left, right, Runtime::StringComparison::OrdinalIgnoreCase);
}

// The empty check keeps a blank name from matching an account whose user name or e-mail address is
// blank.
bool IsNamed(const DevUser& user, std::string_view name) {
    return !name.empty() && (SameText(user.UserName, name) || SameText(user.Email, name));
}

}  // namespace

UserDirectory::UserDirectory(const SampleData& data) {
    const auto text = data.ReadText(UsersFile);
    // Without a users file the directory starts empty, and accounts can still be added.
    if (!text) return;
    try {
        auto document =
            Runtime::JsonSerializer::Deserialize<UsersDocument>(*text, Runtime::JsonOptions::Web());
        users_ = std::move(document.Users);
        domains_ = std::move(document.Domains);
    } catch (const std::exception& error) {
        // Puts the file's path before the parser's message, so a startup failure names its source.
        throw std::runtime_error(std::string(UsersFile) + ": " + error.what());
    }
}

// The pointer goes into users_, so it holds only under the lock and until a push_back may
// reallocate the vector.
DevUser* UserDirectory::Find(std::string_view id) {
    for (auto& user : users_) {
        if (user.Id == id) return &user;
    }
    return nullptr;
}

std::optional<DevUser> UserDirectory::FindById(std::string_view id) const {
    std::lock_guard lock(mutex_);
    for (const auto& user : users_) {
        if (user.Id == id) return user;
    }
    return std::nullopt;
}

std::optional<DevUser> UserDirectory::FindByName(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& user : users_) {
        if (IsNamed(user, name)) return user;
    }
    return std::nullopt;
}

std::optional<DevUser> UserDirectory::CheckPassword(std::string_view name,
                                                    std::string_view password) const {
    // FindByName releases the lock before returning its copy, so the slow hash check below does
    // not hold up other threads.
    const auto found = FindByName(name);
    // An unknown name costs a hash check too, so the answer's time does not tell which names
    // exist.
    static const std::string unknownUserHash = DevCrypto::HashPassword("no such member");
    const bool matches =
        DevCrypto::VerifyPassword(password, found ? found->PasswordHash : unknownUserHash);
    if (!found || !matches) return std::nullopt;
    return found;
}

std::optional<DevUser> UserDirectory::FindByImisToken(std::string_view token) const {
    if (token.empty()) return std::nullopt;
    const std::string hash = DevCrypto::Sha256Hex(token);
    std::lock_guard lock(mutex_);
    for (const auto& user : users_) {
        if (DevCrypto::FixedTimeEquals(user.ImisTokenSha256, hash)) return user;
    }
    return std::nullopt;
}

// Compares both names of the candidate with both names of each account, so a user name equal to
// someone else's e-mail address also counts as taken.
bool UserDirectory::IsTaken(const DevUser& candidate) const {
    for (const auto& user : users_) {
        if (IsNamed(user, candidate.Email) || IsNamed(user, candidate.UserName)) return true;
    }
    return false;
}

// Increments before use: with the counter starting at 5000, the first id is "5001".
std::string UserDirectory::NextId() {
    return std::to_string(++nextId_);
}

std::optional<DevUser> UserDirectory::TryAdd(DevUser user) {
    // Held across check and insert, so two simultaneous requests for one name cannot both succeed.
    std::lock_guard lock(mutex_);
    if (IsTaken(user)) return std::nullopt;
    user.Id = NextId();
    users_.push_back(user);
    return user;
}

std::optional<DevUser> UserDirectory::SignInDomainMember(
    std::string_view domainKey, std::string_view email, const std::optional<std::string>& firstName,
    const std::optional<std::string>& lastName) {
    std::lock_guard lock(mutex_);
    const OrganisationDomain* domain = nullptr;
    for (const auto& candidate : domains_) {
        if (!domainKey.empty() && candidate.Key == domainKey) domain = &candidate;
    }
    // Splits at the last '@' and rejects an empty local part. The npos test must come before the
    // substr, as npos + 1 wraps to 0 and would compare the whole address.
    const std::size_t at = email.rfind('@');
    if (domain == nullptr || at == std::string_view::npos || at == 0 ||
        !SameText(email.substr(at + 1), domain->EmailDomain)) {
        return std::nullopt;
    }
    for (const auto& user : users_) {
        // A returning member gets the stored account unchanged; the names passed in count only on
        // creation.
        if (SameText(user.Email, email)) return user;
    }
    DevUser user;
    user.Id = NextId();
    user.UserName = std::string(email);
    user.Email = std::string(email);
    user.FirstName = firstName.value_or("");
    user.LastName = lastName.value_or("");
    users_.push_back(user);
    return user;
}

std::optional<DevUser> UserDirectory::Update(std::string_view id,
                                             const std::function<void(DevUser&)>& change) {
    std::lock_guard lock(mutex_);
    DevUser* user = Find(id);
    if (user == nullptr) return std::nullopt;
    // Runs under the lock, so the callback must not call back into this directory.
    change(*user);
    return *user;
}

}  // namespace Velmora::DevServer
