/*
 * Turns a schema operation into a short phrase that names the action and the dotted path of the
 * column, plus the new name for a rename.
 */
#include "server-model/migrations/MigrationOperation.h"

namespace Velmora::ServerModel::Migrations {
namespace {

std::string Where(const std::optional<std::string>& schema, const std::string& table,
                  const std::string& column) {
    // A schema "dbo" gives "dbo.AspNetUsers.FirstName"; without one the text starts at the table,
    // with no leading dot.
    return (schema ? *schema + "." : std::string()) + table + "." + column;
}

}  // namespace

std::string DescribeOperation(const MigrationOperation& operation) {
    if (const auto* add = std::get_if<AddColumnOperation>(&operation)) {
        return "add column " + Where(add->Schema, add->Table, add->Name);
    }
    if (const auto* drop = std::get_if<DropColumnOperation>(&operation)) {
        return "drop column " + Where(drop->Schema, drop->Table, drop->Name);
    }
    if (const auto* rename = std::get_if<RenameColumnOperation>(&operation)) {
        return "rename column " + Where(rename->Schema, rename->Table, rename->Name) + " to " +
               rename->NewName;
    }
    // Only the alter alternative is left here. One added to the variant without a branch above
    // would make std::get throw std::bad_variant_access.
    const auto& alter = std::get<AlterColumnOperation>(operation);
    return "alter column " + Where(alter.Schema, alter.Table, alter.Name);
}

}  // namespace Velmora::ServerModel::Migrations
