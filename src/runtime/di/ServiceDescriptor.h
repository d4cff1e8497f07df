#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "runtime/di/IDisposable.h"
#include "runtime/di/ServiceLifetime.h"

namespace Velmora::Runtime {

class ServiceProvider;

namespace Detail {

// Makes one implementation object; the pointer is to the implementation type, erased.
using ServiceFactory = std::function<std::shared_ptr<void>(ServiceProvider&)>;
// Finds the IDisposable part of an implementation object, or nullptr.
using DisposableAccess = IDisposable* (*)(void* implementation);
// Turns an erased implementation pointer into an erased pointer to one of its service types.
using ServiceCast = std::shared_ptr<void> (*)(const std::shared_ptr<void>& implementation);

// One registration: how its implementation object is made and how long it lives. Several
// service types may share one registration and so one instance.
struct ServiceDescriptor {
    ServiceLifetime Lifetime = ServiceLifetime::Transient;
    ServiceFactory Factory;
    // An instance handed over at registration; it belongs to the caller and is never disposed.
    std::shared_ptr<void> Instance;
    DisposableAccess AsDisposable = nullptr;
    std::string ImplementationName;
};

struct ServiceTypeEntry {
    std::type_index Type;
    std::size_t Descriptor;
    ServiceCast Cast;
};

template <class TImpl, class TService>
std::shared_ptr<void> CastTo(const std::shared_ptr<void>& implementation) {
    return std::static_pointer_cast<TService>(std::static_pointer_cast<TImpl>(implementation));
}

template <class TImpl>
DisposableAccess DisposableAccessFor() {
    if constexpr (std::is_base_of_v<IDisposable, TImpl>) {
        return [](void* implementation) -> IDisposable* {
            return static_cast<TImpl*>(implementation);
        };
    } else if constexpr (std::is_polymorphic_v<TImpl>) {
        // A factory may return an interface whose object is disposable nonetheless.
        return [](void* implementation) -> IDisposable* {
            return dynamic_cast<IDisposable*>(static_cast<TImpl*>(implementation));
        };
    } else {
        return nullptr;
    }
}

}  // namespace Detail
}  // namespace Velmora::Runtime
