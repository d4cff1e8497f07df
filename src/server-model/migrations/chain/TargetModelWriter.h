#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/SqlFragment.h"
#include "server-model/modeling/ValueKind.h"

namespace Velmora::ServerModel::Migrations {

enum class Nullability { Required, Optional };
enum class ColumnRole { Plain, ConcurrencyToken, RowVersion, IdentityKey };

// One property of a target model as the migration writes it: a row of its
// table.
struct TargetColumn {
    std::string_view Name;
    Modeling::ValueKind Kind;
    Modeling::SqlFragment Type;
    Nullability Null;
    std::optional<int> MaxLength = std::nullopt;
    ColumnRole Role = ColumnRole::Plain;
};

// Writes the target model of a migration of the identity store. Each migration
// states its users and refresh-token columns in full, in the order the model
// lists them (key first, then by name); the model-wide annotations, the keys,
// the users table's two indexes and the tables that no migration touches
// (revoked tokens and the identity platform's six tables with their
// relationships) are the same in every target model and written here once.
class TargetModelWriter {
public:
    static void Write(Modeling::ModelBuilder& builder, std::string_view productVersion,
                      std::span<const TargetColumn> users,
                      std::span<const TargetColumn> refreshTokens);
};

}  // namespace Velmora::ServerModel::Migrations
