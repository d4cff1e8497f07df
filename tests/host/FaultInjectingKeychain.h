#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shared/services/IKeychain.h"
#include "shared/services/KeychainException.h"

namespace Velmora::Host::Testing {

// A keychain in memory that fails the calls it is told to, and records every call
// ("get access_token", "set user_id", "remove refresh_token").
class FaultInjectingKeychain : public Shared::Services::IKeychain {
public:
    enum class Operation { Get, Set, Remove };

    Runtime::Task<std::optional<std::string>> GetAsync(std::string key) override;
    Runtime::Task<> SetAsync(std::string key, std::string value) override;
    Runtime::Task<> RemoveAsync(std::string key) override;

    // The next `count` calls of `operation` fail with `kind`.
    void FailNext(Operation operation, Shared::Services::KeychainErrorKind kind, int count = 1);

    // Every later call waits this long (on the current dispatcher's clock) before it acts.
    void SetDelay(std::chrono::milliseconds delay);

    std::map<std::string, std::string> Entries() const;
    void SetEntry(const std::string& key, const std::string& value);
    std::vector<std::string> Calls() const;

private:
    Runtime::Task<> BeginAsync(Operation operation, std::string key);

    mutable std::mutex mutex_;
    std::map<std::string, std::string> entries_;
    std::map<Operation, std::deque<Shared::Services::KeychainErrorKind>> failures_;
    std::vector<std::string> calls_;
    std::chrono::milliseconds delay_{0};
};

}  // namespace Velmora::Host::Testing
