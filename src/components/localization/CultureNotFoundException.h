#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Components {

// Thrown for a culture name that is not a well-formed language tag of a known language.
class CultureNotFoundException : public std::invalid_argument {
public:
    explicit CultureNotFoundException(const std::string& name)
        : std::invalid_argument("Culture is not supported: '" + name + "'"), name_(name) {}

    const std::string& CultureName() const { return name_; }

private:
    std::string name_;
};

}  // namespace Velmora::Components
