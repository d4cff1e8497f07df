#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Velmora::Runtime {

// A service could not be resolved: it is not registered, its factory gave nothing, its
// registrations depend on each other in a circle, or its provider has been disposed.
class ServiceResolutionException : public std::logic_error {
public:
    explicit ServiceResolutionException(const std::string& message) : std::logic_error(message) {}

    static ServiceResolutionException NotRegistered(std::string_view typeName);
    static ServiceResolutionException NullInstance(std::string_view typeName);
    static ServiceResolutionException CircularDependency(std::string_view typeName);
    static ServiceResolutionException Disposed(std::string_view typeName);
};

}  // namespace Velmora::Runtime
