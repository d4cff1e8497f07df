#pragma once

#include <optional>
#include <string>

#include "server-model/modeling/ConstantValue.h"
#include "server-model/modeling/SqlFragment.h"
#include "server-model/modeling/ValueKind.h"

namespace Velmora::ServerModel::Migrations {

// The facets of one column as an add-column operation states it, or as an
// alter-column operation states its new or its old state. Facets left empty are
// not stated: a generator then derives the column type from the value type,
// Unicode flag, length and precision.
struct ColumnDefinition {
    Modeling::ValueKind Kind = Modeling::ValueKind::String;
    std::optional<Modeling::SqlFragment> ColumnType;
    std::optional<bool> IsUnicode;
    std::optional<int> MaxLength;
    bool IsRowVersion = false;
    bool IsNullable = false;
    std::optional<Modeling::ConstantValue> DefaultValue;
    std::optional<Modeling::SqlFragment> DefaultValueSql;
    std::optional<Modeling::SqlFragment> ComputedColumnSql;
    std::optional<bool> IsFixedLength;
    std::optional<std::string> Comment;
    std::optional<std::string> Collation;
    std::optional<int> Precision;
    std::optional<int> Scale;
    std::optional<bool> IsStored;
};

}  // namespace Velmora::ServerModel::Migrations
