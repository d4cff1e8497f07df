#pragma once

#include <string>

namespace Velmora::ServerModel::Sql {

// The PostgreSQL type that stands in for one SQL Server column type.
struct PostgresColumnType {
    std::string Type;
    bool IsByte = false;        // tinyint: smallint checked to 0..255
    bool IsRowVersion = false;  // rowversion: bytea that a trigger renews on insert and update
};

}  // namespace Velmora::ServerModel::Sql
