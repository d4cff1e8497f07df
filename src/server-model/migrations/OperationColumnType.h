#pragma once

#include <string>

#include "server-model/migrations/ColumnDefinition.h"

namespace Velmora::ServerModel::Migrations {

// The SQL Server column type of a column as an operation states it: the stated
// column type, or the one its value type, Unicode flag, fixed-length flag,
// length, precision and row-version flag give. Both migration SQL generators
// start from it (PostgreSQL maps it further).
class OperationColumnType {
public:
    static std::string StoreType(const ColumnDefinition& column);  // MigrationError
};

}  // namespace Velmora::ServerModel::Migrations
