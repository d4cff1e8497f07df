#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/http/DelegatingHandler.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpMessageHandler.h"

namespace Velmora::Runtime {

class ServiceProvider;

// How the clients of one name are made. The handler factories receive the provider of the
// service scope in which the name's handler chain is built.
struct HttpClientRegistration {
    using ConfigureClient = std::function<void(HttpClient&)>;
    using PrimaryHandlerFactory =
        std::function<std::shared_ptr<HttpMessageHandler>(ServiceProvider&)>;
    using StageFactory = std::function<std::shared_ptr<DelegatingHandler>(ServiceProvider&)>;

    std::vector<ConfigureClient> Configure;  // run on every new client, in order
    PrimaryHandlerFactory PrimaryHandler;    // empty: a CurlHttpHandler
    std::vector<StageFactory> Stages;        // outermost first
};

}  // namespace Velmora::Runtime
