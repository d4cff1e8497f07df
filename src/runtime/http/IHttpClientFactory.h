#pragma once

#include <memory>
#include <string_view>

#include "runtime/http/HttpClient.h"

namespace Velmora::Runtime {

// Hands out clients configured under a name. Each call returns a new HttpClient (so a time-out
// set on one affects no other) over the name's shared handler chain.
class IHttpClientFactory {
public:
    virtual ~IHttpClientFactory() = default;

    virtual std::shared_ptr<HttpClient> CreateClient(std::string_view name) = 0;
};

}  // namespace Velmora::Runtime
