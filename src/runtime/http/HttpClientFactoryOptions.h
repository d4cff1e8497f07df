#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "runtime/http/HttpClientBuilder.h"
#include "runtime/http/HttpClientRegistration.h"

namespace Velmora::Runtime {

// The named clients of the application, collected at composition time.
class HttpClientFactoryOptions {
public:
    // Adds the name, or extends its registration when it was added before.
    HttpClientBuilder AddClient(const std::string& name) {
        return HttpClientBuilder(registrations_[name]);
    }

    // The registration of a name; nullptr when the name was never added.
    const HttpClientRegistration* Find(std::string_view name) const {
        const auto found = registrations_.find(name);
        return found != registrations_.end() ? &found->second : nullptr;
    }

private:
    std::map<std::string, HttpClientRegistration, std::less<>> registrations_;
};

}  // namespace Velmora::Runtime
