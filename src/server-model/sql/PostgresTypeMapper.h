#pragma once

#include <string_view>

#include "server-model/sql/PostgresColumnType.h"

namespace Velmora::ServerModel::Sql {

// Maps SQL Server column types to PostgreSQL through a closed table: int, bigint, smallint,
// tinyint, bit, uniqueidentifier, date, datetime, datetime2[(p)], datetimeoffset, decimal[(p, s)],
// nvarchar(n|max), varchar(n|max), varbinary(n|max) and rowversion. Anything else (including a
// malformed size) throws ModelError rather than guessing.
class PostgresTypeMapper {
public:
    static PostgresColumnType Map(std::string_view sqlServerType);
};

}  // namespace Velmora::ServerModel::Sql
