#pragma once

#include <memory>

namespace Velmora::Runtime {

class ServiceProvider;

// Owns the provider of one scope (the web view's page, one HTTP handler chain). When the scope
// ends, the instances its provider created are disposed and released, newest first.
class ServiceScope {
public:
    explicit ServiceScope(std::shared_ptr<ServiceProvider> provider);
    ServiceScope(ServiceScope&& other) noexcept = default;
    ServiceScope& operator=(ServiceScope&& other) noexcept;
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;
    ~ServiceScope();

    ServiceProvider& Provider() const { return *provider_; }

    // Ends the scope now; resolving from its provider afterwards throws.
    void Dispose();

private:
    std::shared_ptr<ServiceProvider> provider_;
};

}  // namespace Velmora::Runtime
