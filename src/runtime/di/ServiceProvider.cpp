/*
 * Resolves a service type to its registration index and then returns the registered instance, a
 * cached object or a fresh one from the factory. Singletons go through the root's cache and scoped
 * services through that of the resolving provider. Both caches are indexed by registration, so
 * service types that share a registration share the object. The recursive mutex guards cache_ and
 * created_, while a per-thread stack of running factories catches circles even when they cross
 * from a scope into the root. Disposal empties both lists under the lock and works through them
 * after releasing it.
 */
#include "runtime/di/ServiceProvider.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

namespace Velmora::Runtime {

namespace {

// The provider is part of the key: registration 3 being created in a scope and registration 3 in
// the root are two objects, not a circle.
struct CreationFrame {
    const ServiceProvider* Provider;
    std::size_t Descriptor;
    bool operator==(const CreationFrame&) const = default;
};

// The registrations being created on this thread, to report a dependency circle instead of
// recursing until the stack overflows.
thread_local std::vector<CreationFrame> creationStack;

class CreationGuard {
public:
    CreationGuard(const ServiceProvider* provider, std::size_t descriptor,
                  std::string_view implementationName) {
        CreationFrame frame{provider, descriptor};
        // The check comes before the push because a throwing constructor runs no destructor, so a
        // frame pushed earlier would stay on the stack.
        if (std::find(creationStack.begin(), creationStack.end(), frame) != creationStack.end()) {
            throw ServiceResolutionException::CircularDependency(implementationName);
        }
        creationStack.push_back(frame);
    }
    CreationGuard(const CreationGuard&) = delete;
    CreationGuard& operator=(const CreationGuard&) = delete;
    ~CreationGuard() { creationStack.pop_back(); }
};

}  // namespace

// cache_ has one slot per registration. It reads the member registry_, which is declared first and
// so already set; the parameter has been moved from.
ServiceProvider::ServiceProvider(PassKey, std::shared_ptr<const Detail::ServiceRegistry> registry,
                                 std::weak_ptr<ServiceProvider> root, bool isRoot)
    : registry_(std::move(registry)),
      root_(std::move(root)),
      isRoot_(isRoot),
      cache_(registry_->DescriptorCount()) {}

ServiceProvider::~ServiceProvider() {
    try {
        Dispose();
    } catch (...) {
        // A destructor cannot report it; Dispose() called explicitly does.
    }
}

// The root gets an empty root pointer and is recognised by isRoot_ alone.
std::shared_ptr<ServiceProvider> ServiceProvider::CreateRoot(
    std::shared_ptr<const Detail::ServiceRegistry> registry) {
    return std::make_shared<ServiceProvider>(PassKey{}, std::move(registry),
                                             std::weak_ptr<ServiceProvider>(), true);
}

ServiceScope ServiceProvider::CreateScope() {
    ThrowIfDisposed(TypeName<ServiceScope>());
    // A scope created from another scope is also tied directly to the root, so disposing the outer
    // scope does not end the inner one.
    std::shared_ptr<ServiceProvider> root = LockRoot(TypeName<ServiceScope>());
    root->ThrowIfDisposed(TypeName<ServiceScope>());
    return ServiceScope(std::make_shared<ServiceProvider>(PassKey{}, registry_, root, false));
}

void ServiceProvider::Dispose() {
    std::vector<CacheSlot> cache;
    std::vector<CreatedInstance> created;
    {
        std::lock_guard lock(mutex_);
        // Only the first call goes on. The lock waits for a cached creation running on another
        // thread, but a factory on this thread can enter, which ResolveCached checks for.
        if (disposed_.exchange(true)) return;
        cache.swap(cache_);
        created.swap(created_);
    }
    cache.clear();  // `created` still holds every instance, so nothing is destroyed here

    std::exception_ptr firstFailure;
    std::unordered_set<IDisposable*> disposed;
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        IDisposable* disposable = it->AsDisposable ? it->AsDisposable(it->Instance.get()) : nullptr;
        // Two registrations may return the same object, so it is disposed once, at its newest
        // position: created A, B, A gives A, then B.
        if (!disposable || !disposed.insert(disposable).second) continue;
        try {
            disposable->Dispose();
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    while (!created.empty()) created.pop_back();
    // Rethrown after the release loop, so instances are released newest first even when a Dispose
    // call failed.
    if (firstFailure) std::rethrow_exception(firstFailure);
}

bool ServiceProvider::TryResolve(std::type_index type, std::string_view typeName,
                                 std::shared_ptr<void>& service) {
    ThrowIfDisposed(typeName);
    const Detail::ServiceTypeEntry* entry = registry_->Find(type);
    if (!entry) return false;
    // The cast goes through the implementation type because a base class may sit at a different
    // address within the object. A null instance stays null.
    service = entry->Cast(ResolveDescriptor(entry->Descriptor));
    return true;
}

std::shared_ptr<void> ServiceProvider::ResolveDescriptor(std::size_t index) {
    const Detail::ServiceDescriptor& descriptor = registry_->Descriptor(index);
    // Instances handed over at registration skip the lifetime switch and created_, which keeps
    // them out of disposal.
    if (!descriptor.Factory) return descriptor.Instance;
    switch (descriptor.Lifetime) {
        case ServiceLifetime::Singleton:
            if (IsRoot()) return ResolveCached(index, descriptor);
            // The temporary shared_ptr keeps the root alive until the call returns.
            return LockRoot(descriptor.ImplementationName)->ResolveCached(index, descriptor);
        case ServiceLifetime::Scoped:
            return ResolveCached(index, descriptor);
        case ServiceLifetime::Transient:
            break;
    }
    return Create(index, descriptor);
}

std::shared_ptr<void> ServiceProvider::ResolveCached(std::size_t index,
                                                     const Detail::ServiceDescriptor& descriptor) {
    // Held while the factory runs: concurrent first uses wait and then share the one instance.
    // A factory resolving further services of this provider re-enters on the same thread.
    std::lock_guard lock(mutex_);
    ThrowIfDisposed(descriptor.ImplementationName);
    // Created is separate from the pointer so that a null result is cached too and the factory
    // does not run again.
    if (cache_[index].Created) return cache_[index].Instance;
    // If the factory throws, the slot stays empty and the next resolution tries again.
    std::shared_ptr<void> instance = Create(index, descriptor);
    // Dispose leaves cache_ empty, so without this check the index below would be out of range.
    ThrowIfDisposed(descriptor.ImplementationName);  // the factory disposed this provider
    cache_[index] = CacheSlot{true, instance};
    // Dependencies resolved inside the factory were recorded first: if A needs B, the order is B,
    // A, and A is disposed while B is still usable.
    if (instance) created_.push_back(CreatedInstance{instance, descriptor.AsDisposable});
    return instance;
}

std::shared_ptr<void> ServiceProvider::Create(std::size_t index,
                                              const Detail::ServiceDescriptor& descriptor) {
    // The guard spans the whole factory call and covers transients as well. A transient is not
    // recorded in created_, so this provider never disposes it.
    CreationGuard guard(this, index, descriptor.ImplementationName);
    return descriptor.Factory(*this);
}

std::shared_ptr<ServiceProvider> ServiceProvider::LockRoot(std::string_view typeName) {
    if (IsRoot()) return shared_from_this();
    std::shared_ptr<ServiceProvider> root = root_.lock();
    if (!root) throw ServiceResolutionException::Disposed(typeName);
    return root;
}

void ServiceProvider::ThrowIfDisposed(std::string_view typeName) const {
    // disposed_ is atomic, so callers may check it without holding the mutex.
    if (disposed_) throw ServiceResolutionException::Disposed(typeName);
}

}  // namespace Velmora::Runtime
