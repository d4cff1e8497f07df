/*
 * Turns a client name into an HttpClient over a handler pipeline. CreateClient looks up the
 * registration, HandlerChain reuses the name's live chain or has BuildChain assemble one, and the
 * registration's Configure callbacks then run on the new client. After construction only the map
 * of weak chain references changes, and the mutex guards it.
 */
#include "runtime/http/HttpClientFactory.h"

#include <ranges>
#include <stdexcept>

#include "runtime/di/ServiceCollection.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/di/ServiceScope.h"
#include "runtime/http/CurlHttpHandler.h"

namespace Velmora::Runtime {

namespace {

// A handler chain and the service scope its stages came from; the stages go first.
struct HandlerChainHolder {
    // Declared before Outermost because members are destroyed in reverse order: the handlers must
    // be released while the services of their scope still exist.
    std::shared_ptr<ServiceScope> Scope;
    std::shared_ptr<HttpMessageHandler> Outermost;
};

const HttpClientRegistration& DefaultRegistration() {
    static const HttpClientRegistration registration;
    return registration;
}

}  // namespace

HttpClientFactory::HttpClientFactory(HttpClientFactoryOptions options,
                                     std::shared_ptr<ServiceProvider> provider)
    : options_(std::move(options)) {
    if (!provider) {
        // provider_ is only a weak reference, so the fallback container needs ownProvider_ to stay
        // alive as long as the factory.
        ownProvider_ = ServiceCollection().BuildServiceProvider();
        provider = ownProvider_;
    }
    provider_ = provider;
}

void HttpClientFactory::AddTo(ServiceCollection& services, HttpClientFactoryOptions options) {
    auto shared = std::make_shared<const HttpClientFactoryOptions>(std::move(options));
    services.AddSingleton<IHttpClientFactory>([shared](ServiceProvider& root) {
        return std::make_shared<HttpClientFactory>(*shared, root.shared_from_this());
    });
}

std::shared_ptr<HttpClient> HttpClientFactory::CreateClient(std::string_view name) {
    const HttpClientRegistration* found = options_.Find(name);
    const HttpClientRegistration& registration = found ? *found : DefaultRegistration();
    auto client = std::make_shared<HttpClient>(HandlerChain(name, registration));
    for (const auto& configure : registration.Configure) configure(*client);
    return client;
}

std::shared_ptr<HttpMessageHandler> HttpClientFactory::HandlerChain(
    std::string_view name, const HttpClientRegistration& registration) {
    {
        std::lock_guard lock(mutex_);
        const auto existing = chains_.find(name);
        if (existing != chains_.end()) {
            // An entry whose last client is gone locks to null and falls through to a rebuild.
            if (auto chain = existing->second.lock()) return chain;
        }
    }
    // Built without the lock: building resolves services, and a service's factory may itself
    // ask this factory for a client (the session client takes the plain client).
    auto chain = BuildChain(registration);
    std::lock_guard lock(mutex_);
    std::erase_if(chains_, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = chains_[std::string(name)];
    // Two threads can both build a chain for one name; the first to store it wins and the other
    // adopts that chain. As `chain` is declared before `lock`, the discarded one is destroyed
    // after the mutex is released.
    if (auto raced = slot.lock()) return raced;
    slot = chain;
    return chain;
}

std::shared_ptr<HttpMessageHandler> HttpClientFactory::BuildChain(
    const HttpClientRegistration& registration) {
    auto provider = provider_.lock();
    if (!provider) throw std::logic_error("the service provider of the client factory is gone");
    auto holder = std::make_shared<HandlerChainHolder>();
    holder->Scope = std::make_shared<ServiceScope>(provider->CreateScope());
    ServiceProvider& scoped = holder->Scope->Provider();

    std::shared_ptr<HttpMessageHandler> inner = registration.PrimaryHandler
                                                    ? registration.PrimaryHandler(scoped)
                                                    : std::make_shared<CurlHttpHandler>();
    if (!inner) throw std::logic_error("the primary handler factory returned no handler");
    // Links from the inside out: with stages A, B and primary P, B is put over P first and then A
    // over B, so a request passes A, B, P.
    for (const auto& stageFactory : registration.Stages | std::views::reverse) {
        auto stage = stageFactory(scoped);
        if (!stage) throw std::logic_error("a pipeline stage factory returned no handler");
        if (stage->InnerHandler()) {
            throw std::logic_error("a pipeline stage must be a new instance for each chain");
        }
        stage->SetInnerHandler(std::move(inner));
        inner = std::move(stage);
    }
    holder->Outermost = std::move(inner);
    // The aliasing constructor points at the outermost handler but shares ownership of the holder,
    // so a client keeps the scope alive too, and the weak entry in chains_ expires when the holder
    // goes.
    return std::shared_ptr<HttpMessageHandler>(holder, holder->Outermost.get());
}

}  // namespace Velmora::Runtime
