#pragma once

#include <exception>
#include <map>
#include <mutex>
#include <string>

#include "shared/services/IAppStorage.h"

namespace Velmora::Shared::Testing {

// Key-value storage in memory; an absent key reads as the empty string. Fails every operation
// with the failure set by SetFailure.
class FakeAppStorage : public Services::IAppStorage {
public:
    Runtime::Task<std::string> GetItemAsync(std::string key) override;
    Runtime::Task<> SetItemAsync(std::string key, std::string value) override;
    Runtime::Task<> RemoveItemAsync(std::string key) override;

    std::map<std::string, std::string> Items() const;
    void SetItems(std::map<std::string, std::string> items);
    void SetFailure(std::exception_ptr failure);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> items_;
    std::exception_ptr failure_;
};

}  // namespace Velmora::Shared::Testing
