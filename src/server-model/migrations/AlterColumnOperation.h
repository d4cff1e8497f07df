#pragma once

#include <optional>
#include <string>

#include "server-model/migrations/ColumnDefinition.h"

namespace Velmora::ServerModel::Migrations {

// Changes a column from the state recorded in OldColumn to the state in Column.
// The recorded old state is the previous model's, which need not be the
// database's: a generator removes whatever default the database holds on the
// column, named in OldColumn or not.
struct AlterColumnOperation {
    std::string Name;
    std::string Table;
    std::optional<std::string> Schema;
    ColumnDefinition Column;
    ColumnDefinition OldColumn;
};

}  // namespace Velmora::ServerModel::Migrations
