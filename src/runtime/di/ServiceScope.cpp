#include "runtime/di/ServiceScope.h"

#include "runtime/di/ServiceProvider.h"

namespace Velmora::Runtime {

ServiceScope::ServiceScope(std::shared_ptr<ServiceProvider> provider)
    : provider_(std::move(provider)) {}

ServiceScope& ServiceScope::operator=(ServiceScope&& other) noexcept {
    if (this != &other) {
        try {
            Dispose();
        } catch (...) {
            // Assignment cannot report it; call Dispose() first to see failures.
        }
        provider_ = std::move(other.provider_);
    }
    return *this;
}

ServiceScope::~ServiceScope() {
    try {
        Dispose();
    } catch (...) {
        // A destructor cannot report it; Dispose() called explicitly does.
    }
}

void ServiceScope::Dispose() {
    if (provider_) provider_->Dispose();
}

}  // namespace Velmora::Runtime
