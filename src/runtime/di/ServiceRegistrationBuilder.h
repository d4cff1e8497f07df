#pragma once

#include <cstddef>

namespace Velmora::Runtime {

class ServiceCollection;

// Returned by the Add* calls of ServiceCollection: adds further service types under which the
// same registration, and so the same instance, is resolved:
//
//     services.AddScoped<DesktopAuthenticationStateProvider>()
//         .As<IAuthStateNotifier>()
//         .As<AuthenticationStateProvider>();
template <class TImpl>
class ServiceRegistrationBuilder {
public:
    ServiceRegistrationBuilder(ServiceCollection& services, std::size_t descriptor)
        : services_(&services), descriptor_(descriptor) {}

    template <class TService>
    ServiceRegistrationBuilder& As();

private:
    ServiceCollection* services_;
    std::size_t descriptor_;
};

}  // namespace Velmora::Runtime
