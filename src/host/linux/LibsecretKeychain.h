#pragma once

#include <optional>
#include <string>

#include "shared/services/IKeychain.h"

namespace Velmora::Host::Linux {

// The keychain over the Secret Service (libsecret), with a schema of our own: each entry carries
// the attributes `service` (the application's service name) and `key`. Each call runs on the
// thread pool (libsecret's calls block on D-Bus) and resumes on the caller's dispatcher.
//
// Errors are sorted into KeychainErrorKind: no session bus, no Secret Service on the bus, and a
// locked collection whose unlock was dismissed are Unavailable; a D-Bus time-out or missing
// reply is Transient.
class LibsecretKeychain : public Shared::Services::IKeychain {
public:
    // The service attribute of every entry; tests pass one of their own.
    explicit LibsecretKeychain(std::string serviceName);

    Runtime::Task<std::optional<std::string>> GetAsync(std::string key) override;
    Runtime::Task<> SetAsync(std::string key, std::string value) override;
    Runtime::Task<> RemoveAsync(std::string key) override;

private:
    std::string serviceName_;
};

}  // namespace Velmora::Host::Linux
