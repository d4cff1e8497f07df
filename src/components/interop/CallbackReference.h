#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "components/interop/CallbackTarget.h"
#include "components/interop/InvokableMethods.h"

namespace Velmora::Components {

namespace Detail {

template <class T>
class CallbackTargetOf final : public CallbackTarget {
public:
    CallbackTargetOf(std::weak_ptr<T> target, const InvokableMethods<T>& methods)
        : target_(std::move(target)), methods_(methods) {}

    Runtime::Task<boost::json::value> InvokeAsync(const std::string& method,
                                                  const boost::json::array& arguments) override {
        if (IsReleased()) return Fail<std::logic_error>("The callback reference has been released");
        auto target = target_.lock();
        if (!target) return Fail<std::logic_error>("The object of the callback reference is gone");
        const auto* invoker = methods_.Find(method);
        if (!invoker)
            return Fail<std::invalid_argument>("No invokable method named '" + method + "'");
        auto result = (*invoker)(*target, arguments);
        if (result.IsCompleted()) return result;
        return KeepAliveUntilDone(std::move(target), std::move(result));
    }

    std::shared_ptr<T> Value() const { return target_.lock(); }

private:
    // A method that awaits runs on its object after the call returned: the object stays until
    // the method ends, whatever happens to its other owners meanwhile.
    static Runtime::Task<boost::json::value> KeepAliveUntilDone(
        std::shared_ptr<T> target, Runtime::Task<boost::json::value> result) {
        auto value = co_await std::move(result);
        target.reset();
        co_return value;
    }

    template <class E>
    static Runtime::Task<boost::json::value> Fail(const std::string& message) {
        return Runtime::FromException<boost::json::value>(std::make_exception_ptr(E(message)));
    }

    std::weak_ptr<T> target_;
    const InvokableMethods<T>& methods_;
};

}  // namespace Detail

// A reference to a C++ object that a script function receives as an argument and calls back
// through: `ref.invokeMethodAsync("Name", ...args)` in the page runs the method T names in its
// static DescribeInvokables(InvokableMethods<T>&). A failure of the method rejects the page's
// promise with its message. The object is held weakly: once it is gone, or the reference is
// disposed, the page's calls fail; a call that has begun keeps the object until its method ends.
// Copies share the reference.
template <class T>
class CallbackReference {
public:
    CallbackReference() = default;

    static CallbackReference Create(const std::shared_ptr<T>& target) {
        if (!target) throw std::invalid_argument("a callback reference needs an object");
        CallbackReference reference;
        reference.target_ = std::make_shared<Detail::CallbackTargetOf<T>>(target, Methods());
        return reference;
    }
    // For an object owned by a std::shared_ptr through enable_shared_from_this (a component).
    static CallbackReference Create(T& target) {
        return Create(std::shared_ptr<T>(target.shared_from_this(), &target));
    }

    explicit operator bool() const { return target_ != nullptr; }
    std::shared_ptr<T> Value() const { return target_ ? target_->Value() : nullptr; }
    bool IsDisposed() const { return target_ && target_->IsReleased(); }
    // Releases the reference; the page's later calls through it fail.
    void Dispose() const {
        if (target_) target_->Release();
    }

    std::shared_ptr<CallbackTarget> Target() const { return target_; }

private:
    static const InvokableMethods<T>& Methods() {
        static const InvokableMethods<T> methods = [] {
            InvokableMethods<T> described;
            T::DescribeInvokables(described);
            return described;
        }();
        return methods;
    }
    std::shared_ptr<Detail::CallbackTargetOf<T>> target_;
};

}  // namespace Velmora::Components
