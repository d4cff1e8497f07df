#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::ServerModel::Modeling {

// A model that cannot be built or turned into SQL: an unknown property, a missing key, a type
// that no mapping knows. Raised while a model is built, never while it is read.
class ModelError : public std::runtime_error {
public:
    explicit ModelError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::ServerModel::Modeling
