#pragma once

#include <memory>

namespace Velmora::Runtime {

// The values that flow with one logical call chain: set by a caller, seen by every task it
// starts and by their continuations across awaits of tasks, whichever thread resumes them, and
// by nothing else. A task that suspends hands its caller back the context the caller had.
class AsyncContext {
public:
    struct Entry;
    using Snapshot = std::shared_ptr<const Entry>;

    // The context of the running code.
    static Snapshot Current() noexcept;
    // Makes `context` the running code's context; for the task machinery.
    static void Restore(Snapshot context) noexcept;
    // The context with `key` bound to `value` on top of `context`.
    static Snapshot With(Snapshot context, const void* key, std::shared_ptr<const void> value);
    // The value bound to `key` in `context`, or null.
    static const void* Find(const Snapshot& context, const void* key) noexcept;

    // Runs code under another context and puts the previous one back at the end of its scope.
    class [[nodiscard]] Scope {
    public:
        explicit Scope(Snapshot context) noexcept : previous_(Current()) {
            Restore(std::move(context));
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { Restore(std::move(previous_)); }

    private:
        Snapshot previous_;
    };
};

struct AsyncContext::Entry {
    const void* key;
    std::shared_ptr<const void> value;
    Snapshot next;
};

// One value that flows with the call chain (see AsyncContext).
template <class T>
class AsyncLocal {
public:
    // The value the running call chain sees, or null when none was set.
    const T* Value() const noexcept {
        return static_cast<const T*>(AsyncContext::Find(AsyncContext::Current(), this));
    }

    // Sets the value for the rest of the enclosing scope and the work it starts.
    [[nodiscard]] AsyncContext::Scope Set(T value) const {
        return AsyncContext::Scope(AsyncContext::With(AsyncContext::Current(), this,
                                                      std::make_shared<const T>(std::move(value))));
    }
};

}  // namespace Velmora::Runtime
