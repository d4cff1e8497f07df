/*
 * Copies the argument views of column drops and renames into owning operations and appends them in
 * call order; an unset schema stays unset.
 */
#include "server-model/migrations/MigrationBuilder.h"

namespace Velmora::ServerModel::Migrations {

void MigrationBuilder::DropColumn(const DropColumnArgs& args) {
    DropColumnOperation operation;
    operation.Name = args.Name;
    operation.Table = args.Table;
    operation.Schema = ToString(args.Schema);
    operations_.push_back(std::move(operation));
}

void MigrationBuilder::RenameColumn(const RenameColumnArgs& args) {
    RenameColumnOperation operation;
    operation.Name = args.Name;
    operation.Table = args.Table;
    // Name is the column's present name, NewName the one it takes.
    operation.NewName = args.NewName;
    operation.Schema = ToString(args.Schema);
    operations_.push_back(std::move(operation));
}

}  // namespace Velmora::ServerModel::Migrations
