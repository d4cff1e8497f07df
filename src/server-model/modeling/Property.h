#pragma once

#include <optional>
#include <string>

#include "server-model/modeling/ConstantValue.h"
#include "server-model/modeling/IdentityColumn.h"
#include "server-model/modeling/SqlFragment.h"
#include "server-model/modeling/ValueGeneration.h"
#include "server-model/modeling/ValueKind.h"

namespace Velmora::ServerModel::Modeling {

// One scalar property of an entity type and the column that stores it. Facets left empty are not
// configured: the SQL generators then apply their provider's defaults (for instance the type
// mapping's default column type).
struct Property {
    std::string Name;        // the entity member's name
    std::string ColumnName;  // the same as Name unless configured otherwise
    ValueKind Kind = ValueKind::Int32;
    bool IsNullable = false;
    std::optional<SqlFragment> ColumnType;
    std::optional<int> MaxLength;
    std::optional<int> Precision;
    std::optional<int> Scale;
    bool IsConcurrencyToken = false;
    bool IsRowVersion = false;
    ValueGeneration Generated = ValueGeneration::Never;
    std::optional<IdentityColumn> Identity;
    std::optional<ConstantValue> DefaultValue;
    std::optional<SqlFragment> DefaultValueSql;
    std::optional<std::string> DefaultConstraintName;  // empty: the database names it
};

}  // namespace Velmora::ServerModel::Modeling
