/*
 * Stands in for a keychain with a mutex-guarded map, so that tests can script failures and delays.
 * A get, set or remove first awaits BeginAsync, which records the call, waits out the delay and
 * then either throws a queued failure or returns. After that the call touches the entries, so a
 * failed call leaves them as they were.
 */
#include "FaultInjectingKeychain.h"

#include "runtime/tasks/TaskCombinators.h"

namespace Velmora::Host::Testing {

namespace {

const char* Name(FaultInjectingKeychain::Operation operation) {
    switch (operation) {
        case FaultInjectingKeychain::Operation::Get:
            return "get";
        case FaultInjectingKeychain::Operation::Set:
            return "set";
        case FaultInjectingKeychain::Operation::Remove:
            return "remove";
    }
    return "?";
}

}  // namespace

Runtime::Task<std::optional<std::string>> FaultInjectingKeychain::GetAsync(std::string key) {
    co_await BeginAsync(Operation::Get, key);
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) co_return std::nullopt;
    co_return found->second;
}

Runtime::Task<> FaultInjectingKeychain::SetAsync(std::string key, std::string value) {
    co_await BeginAsync(Operation::Set, key);
    std::lock_guard lock(mutex_);
    entries_[key] = value;
    co_return;
}

Runtime::Task<> FaultInjectingKeychain::RemoveAsync(std::string key) {
    co_await BeginAsync(Operation::Remove, key);
    std::lock_guard lock(mutex_);
    entries_.erase(key);
    co_return;
}

void FaultInjectingKeychain::FailNext(Operation operation, Shared::Services::KeychainErrorKind kind,
                                      int count) {
    std::lock_guard lock(mutex_);
    // Adds to what is already queued and replaces nothing: two Get failures of kind A followed by
    // one of kind B fail the next three gets as A, A, B. A count of zero or less queues nothing.
    for (int index = 0; index < count; ++index) failures_[operation].push_back(kind);
}

std::map<std::string, std::string> FaultInjectingKeychain::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void FaultInjectingKeychain::SetEntry(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    entries_[key] = value;
}

std::vector<std::string> FaultInjectingKeychain::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void FaultInjectingKeychain::SetDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

Runtime::Task<> FaultInjectingKeychain::BeginAsync(Operation operation, std::string key) {
    std::chrono::milliseconds delay;
    {
        // This block ends before the co_await below: a std::mutex kept over a suspension would
        // block other calls for the whole delay and could be unlocked on another thread.
        std::lock_guard lock(mutex_);
        calls_.push_back(std::string(Name(operation)) + " " + key);
        delay = delay_;
    }
    if (delay.count() > 0) co_await Runtime::Delay(delay);
    // The failure is taken after the wait, so one queued during the delay still hits this call.
    std::lock_guard lock(mutex_);
    auto& pending = failures_[operation];
    if (pending.empty()) co_return;
    const auto kind = pending.front();
    pending.pop_front();
    throw Shared::Services::KeychainException(
        kind, std::string("injected ") + Name(operation) + " failure");
}

}  // namespace Velmora::Host::Testing
