#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/services/IAppStorage.h"

namespace Velmora::UI::Shared::Testing {

// Key-value storage in memory that records every call ("Get key", "Set key", "Remove key") and
// fails the one kind of operation named by FailOn, after recording it.
class ScriptedAppStorage : public Velmora::Shared::Services::IAppStorage {
public:
    std::map<std::string, std::string> Items;
    std::vector<std::string> Calls;
    std::optional<std::string> FailOn;  // "Get", "Set" or "Remove"

    Runtime::Task<std::string> GetItemAsync(std::string key) override {
        if (Fails("Get", key)) return Runtime::FromException<std::string>(Failure());
        auto found = Items.find(key);
        return Runtime::Task<std::string>::FromResult(found == Items.end() ? "" : found->second);
    }
    Runtime::Task<> SetItemAsync(std::string key, std::string value) override {
        if (Fails("Set", key)) return Runtime::FromException<void>(Failure());
        Items.insert_or_assign(std::move(key), std::move(value));
        return Runtime::CompletedTask();
    }
    Runtime::Task<> RemoveItemAsync(std::string key) override {
        if (Fails("Remove", key)) return Runtime::FromException<void>(Failure());
        Items.erase(key);
        return Runtime::CompletedTask();
    }

private:
    bool Fails(const std::string& operation, const std::string& key) {
        Calls.push_back(operation + " " + key);
        return FailOn == operation;
    }
    static std::exception_ptr Failure() {
        return std::make_exception_ptr(std::runtime_error("storage unavailable"));
    }
};

// The result of a task that the in-memory fakes complete at once.
template <class T>
decltype(auto) Completed(const Runtime::Task<T>& task) {
    if (!task.IsCompleted()) throw std::logic_error("the task did not complete synchronously");
    return task.Result();
}

}  // namespace Velmora::UI::Shared::Testing
