#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "runtime/di/ServiceRegistry.h"
#include "runtime/di/ServiceResolutionException.h"
#include "runtime/di/ServiceScope.h"
#include "runtime/di/TypeName.h"

namespace Velmora::Runtime {

class ServiceProvider;

namespace Detail {

// A type may serve itself when nothing is registered for it, as ILogger<T> does for every T:
//     static std::shared_ptr<T> ResolveUnregistered(ServiceProvider&);
template <class T>
concept ResolvableWithoutRegistration = requires(ServiceProvider& provider) {
    { T::ResolveUnregistered(provider) } -> std::convertible_to<std::shared_ptr<T>>;
};

}  // namespace Detail

// Resolves services from the registrations of a ServiceCollection. The root provider holds the
// singletons and its own scoped instances (a scoped service resolved from the root is a
// root-level instance); each scope from CreateScope() holds its scoped instances. Singleton
// factories always receive the root provider, scoped and transient factories the provider that
// resolves them. Resolution is thread-safe; each singleton and scoped instance is created once.
//
// Resolving ServiceProvider itself gives the resolving provider. A service that keeps that
// pointer keeps its provider alive; the provider still disposes at the end of its scope. The
// root must outlive the scopes that resolve singletons; a singleton should keep the root as the
// reference its factory received (or a weak_ptr), not as a shared_ptr, which would keep the root
// and so itself alive until Dispose() is called.
class ServiceProvider : public std::enable_shared_from_this<ServiceProvider> {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    ServiceProvider(PassKey, std::shared_ptr<const Detail::ServiceRegistry> registry,
                    std::weak_ptr<ServiceProvider> root, bool isRoot);
    ServiceProvider(const ServiceProvider&) = delete;
    ServiceProvider& operator=(const ServiceProvider&) = delete;
    ~ServiceProvider();

    static std::shared_ptr<ServiceProvider> CreateRoot(
        std::shared_ptr<const Detail::ServiceRegistry> registry);

    // The service, or nullptr when none is registered.
    template <class T>
    std::shared_ptr<T> GetService();

    // The service; throws ServiceResolutionException naming the type when none is registered.
    template <class T>
    std::shared_ptr<T> GetRequiredService();

    ServiceScope CreateScope();
    bool IsRoot() const { return isRoot_; }

    // Disposes the instances this provider created (IDisposable::Dispose, newest first), then
    // releases them, newest first. Later resolutions throw. Rethrows the first failure of a
    // Dispose call after all have run.
    void Dispose();

private:
    struct CacheSlot {
        bool Created = false;
        std::shared_ptr<void> Instance;
    };
    struct CreatedInstance {
        std::shared_ptr<void> Instance;
        Detail::DisposableAccess AsDisposable;
    };

    // False when nothing is registered for the type; the service found may be null when its
    // factory returned null.
    bool TryResolve(std::type_index type, std::string_view typeName,
                    std::shared_ptr<void>& service);
    std::shared_ptr<void> ResolveDescriptor(std::size_t index);
    std::shared_ptr<void> ResolveCached(std::size_t index,
                                        const Detail::ServiceDescriptor& descriptor);
    std::shared_ptr<void> Create(std::size_t index, const Detail::ServiceDescriptor& descriptor);
    void ThrowIfDisposed(std::string_view typeName) const;
    std::shared_ptr<ServiceProvider> LockRoot(std::string_view typeName);

    std::shared_ptr<const Detail::ServiceRegistry> registry_;
    // Scopes do not keep the root alive: a singleton may hold scopes of its own (the HTTP
    // client factory does) without a cycle. Singletons resolved from a scope whose root is gone
    // fail as disposed.
    std::weak_ptr<ServiceProvider> root_;
    bool isRoot_;
    std::recursive_mutex mutex_;
    std::atomic<bool> disposed_ = false;
    std::vector<CacheSlot> cache_;
    std::vector<CreatedInstance> created_;
};

template <class T>
std::shared_ptr<T> ServiceProvider::GetService() {
    if constexpr (std::is_same_v<T, ServiceProvider>) {
        ThrowIfDisposed(TypeName<T>());
        return shared_from_this();
    } else {
        std::shared_ptr<void> service;
        if (TryResolve(typeid(T), TypeName<T>(), service))
            return std::static_pointer_cast<T>(service);
        if constexpr (Detail::ResolvableWithoutRegistration<T>)
            return T::ResolveUnregistered(*this);
        return nullptr;
    }
}

template <class T>
std::shared_ptr<T> ServiceProvider::GetRequiredService() {
    if constexpr (std::is_same_v<T, ServiceProvider>) {
        return GetService<T>();
    } else {
        std::shared_ptr<void> service;
        if (TryResolve(typeid(T), TypeName<T>(), service)) {
            if (!service) throw ServiceResolutionException::NullInstance(TypeName<T>());
            return std::static_pointer_cast<T>(service);
        }
        if constexpr (Detail::ResolvableWithoutRegistration<T>) {
            if (auto resolved = T::ResolveUnregistered(*this)) return resolved;
        }
        throw ServiceResolutionException::NotRegistered(TypeName<T>());
    }
}

}  // namespace Velmora::Runtime
