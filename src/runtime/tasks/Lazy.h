#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace Velmora::Runtime {

// A value created on first use, once, even when several threads ask at the same time. When the
// factory throws, the next use tries again.
template <class T>
class Lazy {
public:
    explicit Lazy(std::function<T()> factory) : factory_(std::move(factory)) {}

    T& Value() {
        std::call_once(once_, [this] {
            value_.emplace(factory_());
            created_.store(true, std::memory_order_release);
        });
        return *value_;
    }
    bool IsValueCreated() const { return created_.load(std::memory_order_acquire); }

private:
    std::function<T()> factory_;
    std::once_flag once_;
    std::optional<T> value_;
    std::atomic<bool> created_{false};
};

}  // namespace Velmora::Runtime
