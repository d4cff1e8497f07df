#pragma once

#include <string>

#include "server-model/modeling/ConstantValue.h"

namespace Velmora::ServerModel::Modeling {

// A model-wide setting recorded by name (a product version, a maximum identifier length).
struct ModelAnnotation {
    std::string Name;
    ConstantValue Value;
};

}  // namespace Velmora::ServerModel::Modeling
