#pragma once

#include <optional>
#include <string>

#include "server-model/migrations/ColumnDefinition.h"

namespace Velmora::ServerModel::Migrations {

// Adds a column at the end of an existing table. A default value fills the rows
// that exist.
struct AddColumnOperation {
    std::string Name;
    std::string Table;
    std::optional<std::string> Schema;
    ColumnDefinition Column;
};

}  // namespace Velmora::ServerModel::Migrations
