#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "runtime/http/HttpClientFactoryOptions.h"
#include "runtime/http/IHttpClientFactory.h"

namespace Velmora::Runtime {

class ServiceCollection;
class ServiceProvider;

// Builds a name's handler chain in a service scope of its own (so scoped services a stage
// depends on are that chain's instances) and hands out new clients over it. The clients of a
// name share one chain for as long as any of them lives; after that the next client gets a new
// chain. (The factory holds chains weakly: a chain's scope holds the container, which holds
// this factory.) A name that was never added gives a plain client over a CurlHttpHandler.
class HttpClientFactory : public IHttpClientFactory {
public:
    // `provider` is the container the stages are resolved from; without one, an empty container.
    HttpClientFactory(HttpClientFactoryOptions options, std::shared_ptr<ServiceProvider> provider);

    std::shared_ptr<HttpClient> CreateClient(std::string_view name) override;

    // Registers IHttpClientFactory as a singleton over `options`.
    static void AddTo(ServiceCollection& services, HttpClientFactoryOptions options);

private:
    std::shared_ptr<HttpMessageHandler> HandlerChain(std::string_view name,
                                                     const HttpClientRegistration& registration);
    std::shared_ptr<HttpMessageHandler> BuildChain(const HttpClientRegistration& registration);

    const HttpClientFactoryOptions options_;
    // Weak: the container owns this factory as a singleton.
    std::weak_ptr<ServiceProvider> provider_;
    std::shared_ptr<ServiceProvider> ownProvider_;
    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<HttpMessageHandler>, std::less<>> chains_;
};

}  // namespace Velmora::Runtime
