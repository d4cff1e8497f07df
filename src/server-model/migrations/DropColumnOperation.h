#pragma once

#include <optional>
#include <string>

namespace Velmora::ServerModel::Migrations {

// Drops a column together with the values it holds.
struct DropColumnOperation {
    std::string Name;
    std::string Table;
    std::optional<std::string> Schema;
};

}  // namespace Velmora::ServerModel::Migrations
