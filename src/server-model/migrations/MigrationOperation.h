#pragma once

#include <string>
#include <variant>

#include "server-model/migrations/AddColumnOperation.h"
#include "server-model/migrations/AlterColumnOperation.h"
#include "server-model/migrations/DropColumnOperation.h"
#include "server-model/migrations/RenameColumnOperation.h"

namespace Velmora::ServerModel::Migrations {

// One schema operation of a migration.
using MigrationOperation = std::variant<AddColumnOperation, DropColumnOperation,
                                        RenameColumnOperation, AlterColumnOperation>;

// "add column AspNetUsers.FirstName", for messages and test output.
std::string DescribeOperation(const MigrationOperation& operation);

}  // namespace Velmora::ServerModel::Migrations
