#pragma once

#include <vector>

#include "server-model/migrations/MigrationOperation.h"
#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Migrations {

// Applies migration operations to a model, so that a migration's Up can be
// checked against the target models on either side of it. The model learns what
// the database learns: a column's name, value type, column type, nullability,
// length, precision and row-version nature. A default value or default SQL in
// an operation fills and guards the database column only; models declare
// defaults where the entity configuration does, so replay leaves them out.
//
// An added column takes its place by name after the key columns, as target
// models list them; a renamed one keeps its place. Operations name tables in
// the default schema. Whatever the model layer cannot state (computed columns,
// comments, collations, non-Unicode or fixed-length text without a column type)
// and every operation on a missing table or column, on a column that already
// exists, on a key, index or foreign-key column, or whose recorded old state
// disagrees with the model, throws MigrationError.
class ModelReplayer {
public:
    static void Apply(Modeling::Model& model, const MigrationOperation& operation);
    static Modeling::Model Apply(Modeling::Model model,
                                 const std::vector<MigrationOperation>& operations);
};

}  // namespace Velmora::ServerModel::Migrations
