#pragma once

#include "runtime/di/ServiceProvider.h"
#include "runtime/http/HttpClientRegistration.h"

namespace Velmora::Runtime {

// Configures one named client:
//
//     options.AddClient("authenticated")
//         .ConfigureHttpClient([](HttpClient& client) { client.SetBaseAddress(address); })
//         .AddHttpMessageHandler<JwtAuthorizationHandler>();
class HttpClientBuilder {
public:
    explicit HttpClientBuilder(HttpClientRegistration& registration)
        : registration_(&registration) {}

    HttpClientBuilder& ConfigureHttpClient(HttpClientRegistration::ConfigureClient configure) {
        registration_->Configure.push_back(std::move(configure));
        return *this;
    }

    HttpClientBuilder& ConfigurePrimaryHttpMessageHandler(
        HttpClientRegistration::PrimaryHandlerFactory factory) {
        registration_->PrimaryHandler = std::move(factory);
        return *this;
    }

    // Appends a pipeline stage; stages added first see requests first.
    HttpClientBuilder& AddHttpMessageHandler(HttpClientRegistration::StageFactory factory) {
        registration_->Stages.push_back(std::move(factory));
        return *this;
    }

    // A stage resolved from the chain's service scope (register it as transient).
    template <class THandler>
    HttpClientBuilder& AddHttpMessageHandler() {
        return AddHttpMessageHandler(
            [](ServiceProvider& provider) -> std::shared_ptr<DelegatingHandler> {
                return provider.GetRequiredService<THandler>();
            });
    }

private:
    HttpClientRegistration* registration_;
};

}  // namespace Velmora::Runtime
