#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

#include "runtime/di/ServiceProvider.h"

namespace Velmora::Components {

class ComponentBase;

namespace Detail {

// A service member of a component, resolved by the renderer from the page's service scope when
// the component is created, before any parameter is set or lifecycle method runs.
class InjectedService {
public:
    virtual ~InjectedService() = default;
    virtual void Resolve(Runtime::ServiceProvider& services) = 0;
};

void RegisterInjectedService(ComponentBase& owner, InjectedService& service);

}  // namespace Detail

// A service a component receives by injection; declare it as a member initialised with the
// component itself:
//
//     Inject<IFeatureFlags> FeatureFlags{this};
//     ... if (FeatureFlags->AllowAccountCreation) ...
//
// Resolution fails (and the component is not created) when the service is not registered.
// Tests of a single class may assign a service directly.
template <class T>
class Inject final : public Detail::InjectedService {
public:
    explicit Inject(ComponentBase* owner) { Detail::RegisterInjectedService(*owner, *this); }
    Inject(const Inject&) = delete;
    Inject& operator=(const Inject&) = delete;

    Inject& operator=(std::shared_ptr<T> service) {
        service_ = std::move(service);
        return *this;
    }

    T* operator->() const { return &Required(); }
    T& operator*() const { return Required(); }
    const std::shared_ptr<T>& Get() const { return service_; }
    explicit operator bool() const { return service_ != nullptr; }

    // A service with an indexer or call operator is used through the member directly:
    // Loc["Login.Title"], Loc("Chat.Welcome", name).
    template <class K>
    decltype(auto) operator[](K&& key) const {
        return Required()[std::forward<K>(key)];
    }
    template <class... A>
    decltype(auto) operator()(A&&... arguments) const {
        return Required()(std::forward<A>(arguments)...);
    }

    void Resolve(Runtime::ServiceProvider& services) override {
        if (!service_) service_ = services.GetRequiredService<T>();
    }

private:
    T& Required() const {
        if (!service_)
            throw std::logic_error("an injected service was used before it was resolved");
        return *service_;
    }

    std::shared_ptr<T> service_;
};

}  // namespace Velmora::Components
