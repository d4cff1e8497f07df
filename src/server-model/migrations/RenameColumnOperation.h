#pragma once

#include <optional>
#include <string>

namespace Velmora::ServerModel::Migrations {

// Renames a column; its values, type and nullability stay.
struct RenameColumnOperation {
    std::string Name;
    std::string Table;
    std::string NewName;
    std::optional<std::string> Schema;
};

}  // namespace Velmora::ServerModel::Migrations
