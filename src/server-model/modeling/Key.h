#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Velmora::ServerModel::Modeling {

// A primary key: its properties in order and, when configured, the name of its constraint.
struct Key {
    std::vector<std::string> Properties;
    std::optional<std::string> Name;  // empty: the default name
};

}  // namespace Velmora::ServerModel::Modeling
