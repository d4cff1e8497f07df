#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::UI::Shared::Services {

// Thrown when a culture code is not one of the supported cultures; names the rejected argument.
class UnsupportedCultureException : public std::invalid_argument {
public:
    UnsupportedCultureException(const std::string& parameterName, const std::string& code)
        : std::invalid_argument("Unsupported culture: " + code), parameterName_(parameterName) {}

    const std::string& ParameterName() const { return parameterName_; }

private:
    std::string parameterName_;
};

}  // namespace Velmora::UI::Shared::Services
