#pragma once

#include <string>

namespace Velmora::ServerModel::Modeling {

// A navigation member of an entity: a reference to one entity or a collection of them.
struct Navigation {
    std::string Name;
    std::string TargetEntity;
    bool IsCollection = false;
};

}  // namespace Velmora::ServerModel::Modeling
