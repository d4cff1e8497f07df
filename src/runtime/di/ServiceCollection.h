/*
 * Turns typed Add calls into type-erased descriptors. Each of them ends in Register, which stores
 * the descriptor, ties the service type to its index and returns a builder for further types.
 * Factories are stored and not run at registration, so a service may be registered before the
 * services it depends on.
 */
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "runtime/di/ServiceDependencies.h"
#include "runtime/di/ServiceDescriptor.h"
#include "runtime/di/ServiceLifetime.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/di/ServiceRegistrationBuilder.h"
#include "runtime/di/TypeName.h"

namespace Velmora::Runtime {

namespace Detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// A callable taking the resolving provider and returning a std::shared_ptr to an object that is
// a TService.
template <class TFactory, class TService>
concept ServiceFactoryOf = std::invocable<TFactory&, ServiceProvider&> &&
    IsSharedPtr<std::invoke_result_t<TFactory&, ServiceProvider&>>::value &&
    std::is_convertible_v<typename std::invoke_result_t<TFactory&, ServiceProvider&>::element_type*,
                          TService*>;

// Met only when CreateService can be called on the type with a ServiceProvider& and its result
// converts to std::shared_ptr<T>; otherwise ConstructService goes on to the next way without an
// error.
template <class T>
concept HasServiceFactory = requires(ServiceProvider& provider) {
    { T::CreateService(provider) } -> std::convertible_to<std::shared_ptr<T>>;
};

template <class T>
concept HasServiceDependencies = requires {
    typename T::Dependencies;
};

// The unnamed pointer only lets the compiler deduce TDependencies from T::Dependencies; it is null
// and not read. The list order is the order of the constructor's arguments: ServiceDependencies<A,
// B> calls T with a std::shared_ptr<A>, then a std::shared_ptr<B>.
template <class T, class... TDependencies>
std::shared_ptr<T> ConstructWith(ServiceProvider& provider,
                                 ServiceDependencies<TDependencies...>*) {
    // Braced initialisation resolves the dependencies left to right.
    std::tuple<std::shared_ptr<TDependencies>...> dependencies{
        provider.GetRequiredService<TDependencies>()...};
    return std::apply(
        [](auto&&... resolved) { return std::make_shared<T>(std::move(resolved)...); },
        std::move(dependencies));
}

// How a registration by type builds its implementation: a static
// `CreateService(ServiceProvider&)`, else the constructor named by `Dependencies`, else the
// default constructor.
template <class T>
std::shared_ptr<T> ConstructService(ServiceProvider& provider) {
    // CreateService is tested first, so a type that also has a Dependencies list is still built by
    // CreateService.
    if constexpr (HasServiceFactory<T>) {
        return T::CreateService(provider);
    } else if constexpr (HasServiceDependencies<T>) {
        return ConstructWith<T>(provider, static_cast<typename T::Dependencies*>(nullptr));
    } else {
        // Stops the build for a type registered through AddType, whose factory instantiates this
        // function, instead of leaving the error to run time.
        static_assert(std::is_default_constructible_v<T>,
                      "register the type with a factory, or give it a static CreateService, a "
                      "Dependencies list or a default constructor");
        (void)provider;
        return std::make_shared<T>();
    }
}

}  // namespace Detail

// The registrations of the application, turned into a provider by BuildServiceProvider().
//
//     AddSingleton<IService, Impl>()          built by type (see Detail::ConstructService)
//     AddScoped<IService>(factory)            factory(ServiceProvider&) -> std::shared_ptr<X>
//     AddSingleton<IService>(instance)        an existing object, never disposed by the container
//
// Every Add* returns a builder whose As<T>() registers further service types for the same
// instance. The last registration of a service type wins.
class ServiceCollection {
public:
    template <class TService, class TImpl = TService>
    ServiceRegistrationBuilder<TImpl> AddSingleton() {
        return AddType<TService, TImpl>(ServiceLifetime::Singleton);
    }
    template <class TService, class TImpl = TService>
    ServiceRegistrationBuilder<TImpl> AddScoped() {
        return AddType<TService, TImpl>(ServiceLifetime::Scoped);
    }
    template <class TService, class TImpl = TService>
    ServiceRegistrationBuilder<TImpl> AddTransient() {
        return AddType<TService, TImpl>(ServiceLifetime::Transient);
    }

    // The constraint keeps this overload apart from the one taking an instance: a std::shared_ptr
    // cannot be called with a provider, so it does not match here.
    template <class TService, Detail::ServiceFactoryOf<TService> TFactory>
    auto AddSingleton(TFactory factory) {
        return AddFactory<TService>(ServiceLifetime::Singleton, std::move(factory));
    }
    template <class TService, Detail::ServiceFactoryOf<TService> TFactory>
    auto AddScoped(TFactory factory) {
        return AddFactory<TService>(ServiceLifetime::Scoped, std::move(factory));
    }
    template <class TService, Detail::ServiceFactoryOf<TService> TFactory>
    auto AddTransient(TFactory factory) {
        return AddFactory<TService>(ServiceLifetime::Transient, std::move(factory));
    }

    // TImpl is deduced from the pointer's static type. An object passed as std::shared_ptr<Base>
    // is registered as Base even if it is a Derived, and As<T>() then accepts only types that Base
    // converts to.
    template <class TService, class TImpl>
    ServiceRegistrationBuilder<TImpl> AddSingleton(std::shared_ptr<TImpl> instance) {
        static_assert(std::is_convertible_v<TImpl*, TService*>,
                      "the instance must be of the service type");
        Detail::ServiceDescriptor descriptor;
        descriptor.Lifetime = ServiceLifetime::Singleton;
        descriptor.Instance = std::move(instance);
        descriptor.ImplementationName = TypeName<TImpl>();
        return Register<TService, TImpl>(std::move(descriptor));
    }

    // Matches the exact type registered: an Impl added as IService is not found under Impl unless
    // As<Impl>() was called.
    template <class TService>
    bool Contains() const {
        return Contains(typeid(TService));
    }
    bool Contains(std::type_index serviceType) const;

    // A provider over a copy of the registrations made so far.
    std::shared_ptr<ServiceProvider> BuildServiceProvider() const;

private:
    template <class>
    friend class ServiceRegistrationBuilder;

    template <class TService, class TImpl>
    ServiceRegistrationBuilder<TImpl> AddType(ServiceLifetime lifetime) {
        static_assert(std::is_convertible_v<TImpl*, TService*>,
                      "the implementation must derive from the service type");
        Detail::ServiceDescriptor descriptor;
        descriptor.Lifetime = lifetime;
        // Returning std::shared_ptr<void> hides TImpl but keeps its deleter. The pointer must be
        // one to TImpl itself, because Register pairs it with CastTo for that type; with several
        // bases, a TService pointer may hold a different address.
        descriptor.Factory = [](ServiceProvider& provider) -> std::shared_ptr<void> {
            return Detail::ConstructService<TImpl>(provider);
        };
        descriptor.ImplementationName = TypeName<TImpl>();
        return Register<TService, TImpl>(std::move(descriptor));
    }

    // TImpl is the type the factory's result points to, not TService, so As<T>() can add further
    // types that the returned class converts to.
    template <class TService, class TFactory>
    auto AddFactory(ServiceLifetime lifetime, TFactory factory) {
        using TImpl = typename std::invoke_result_t<TFactory&, ServiceProvider&>::element_type;
        Detail::ServiceDescriptor descriptor;
        descriptor.Lifetime = lifetime;
        // The lambda is mutable so that the stored factory is called as a non-const object, just
        // as ServiceFactoryOf checks it through TFactory&.
        descriptor.Factory = [factory = std::move(factory)](
                                 ServiceProvider& provider) mutable -> std::shared_ptr<void> {
            return factory(provider);
        };
        descriptor.ImplementationName = TypeName<TImpl>();
        return Register<TService, TImpl>(std::move(descriptor));
    }

    template <class TService, class TImpl>
    ServiceRegistrationBuilder<TImpl> Register(Detail::ServiceDescriptor descriptor) {
        // Worked out here, where TImpl is still known; the stored descriptor no longer carries it
        // as a type.
        descriptor.AsDisposable = Detail::DisposableAccessFor<TImpl>();
        // The descriptor goes in first, since its index is what the type entry and the builder
        // refer to.
        std::size_t index = AddDescriptor(std::move(descriptor));
        AddServiceType(typeid(TService), index, &Detail::CastTo<TImpl, TService>);
        return ServiceRegistrationBuilder<TImpl>(*this, index);
    }

    std::size_t AddDescriptor(Detail::ServiceDescriptor descriptor);
    void AddServiceType(std::type_index type, std::size_t descriptor, Detail::ServiceCast cast);

    std::vector<Detail::ServiceDescriptor> descriptors_;
    std::vector<Detail::ServiceTypeEntry> types_;
};

// Defined here because the body needs the complete ServiceCollection. It adds a type entry but no
// new descriptor, so AddSingleton<IA, Impl>().As<IB>() leads both types to one registration. The
// builder works on the collection that made it, which must still exist at the call.
template <class TImpl>
template <class TService>
ServiceRegistrationBuilder<TImpl>& ServiceRegistrationBuilder<TImpl>::As() {
    static_assert(std::is_convertible_v<TImpl*, TService*>,
                  "the implementation must derive from the service type");
    services_->AddServiceType(typeid(TService), descriptor_, &Detail::CastTo<TImpl, TService>);
    return *this;
}

}  // namespace Velmora::Runtime
