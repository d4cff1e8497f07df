/*
 * Registers token handling services around two fakes and a URL builder. The fakes and the builder
 * are created here as single instances, while AuthService is assembled by a factory from what the
 * provider holds. That factory runs on resolution, so the caller may add the token storage and
 * HTTP client factory after this call.
 */
#include "support/shared/TokenAuthServices.h"

#include <memory>

#include "runtime/http/IHttpClientFactory.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"
#include "shared/services/AuthService.h"
#include "shared/services/JwtAuthorizationHandler.h"
#include "support/shared/FakeAuthStateNotifier.h"
#include "support/shared/FakeDeviceInfoService.h"

namespace Velmora::Shared::Testing {

void AddTokenAuthServices(Runtime::ServiceCollection& services) {
    services.AddSingleton<Services::IAuthStateNotifier>(std::make_shared<FakeAuthStateNotifier>());
    services.AddSingleton<Services::IDeviceInfoService>(std::make_shared<FakeDeviceInfoService>());
    // Uses a default-constructed configuration, so the URLs rest on its default values.
    services.AddSingleton<Services::IApiUrlBuilder>(
        std::make_shared<Services::ApiUrlBuilder>(Models::Configuration::ApiConfiguration{}));
    services.AddScoped<Services::TokenManager>();
    // Being scoped, it shares the TokenManager of its own scope, while the notifier and device
    // facts are common to all scopes.
    services.AddScoped<Services::AuthService>([](Runtime::ServiceProvider& provider) {
        return std::make_shared<Services::AuthService>(
            provider.GetRequiredService<Runtime::IHttpClientFactory>()->CreateClient("plain"),
            provider.GetRequiredService<Services::ITokenStorage>(),
            provider.GetRequiredService<Services::TokenManager>(),
            provider.GetRequiredService<Services::IApiUrlBuilder>(), "desktop",
            provider.GetRequiredService<Services::IDeviceInfoService>(),
            provider.GetRequiredService<Services::IAuthStateNotifier>());
    });
    services.AddTransient<Services::JwtAuthorizationHandler>();
}

}  // namespace Velmora::Shared::Testing
