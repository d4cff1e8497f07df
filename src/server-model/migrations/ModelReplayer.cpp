/*
 * Carries schema operations over to an in-memory model, so that the model follows the same steps
 * as the database. The public single-operation method dispatches on the operation's type to one
 * handler, which finds the table, makes its checks and only then changes the entity. A refused
 * operation therefore leaves the model as it was before that operation. The list version repeats
 * this in order on its own copy, each operation seeing the result of those before it.
 */
#include "server-model/migrations/ModelReplayer.h"

#include <algorithm>
#include <string>

#include "server-model/migrations/MigrationError.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Modeling::EntityType;
using Modeling::Model;
using Modeling::Property;
using Modeling::ValueGeneration;

// Does not return, which is why callers can use a pointer right after the check that would have
// refused a null one.
[[noreturn]] void Refuse(const MigrationOperation& operation, const std::string& reason) {
    throw MigrationError("cannot replay " + DescribeOperation(operation) + ": " + reason);
}

EntityType& TableOf(Model& model, const std::optional<std::string>& schema,
                    const std::string& table, const MigrationOperation& operation) {
    // Tables are looked up by name alone, so an operation that states a schema is refused even if
    // a table of that name exists.
    auto* entity = schema ? nullptr : model.FindEntityByTable(table);
    if (!entity) Refuse(operation, "the model has no table " + table);
    return *entity;
}

// Matches the stored column name, not the property name. The pointer leads into the entity's
// property vector, so inserting or erasing properties can invalidate it.
Property* ColumnOf(EntityType& entity, std::string_view column) {
    const auto found = std::find_if(entity.Properties.begin(), entity.Properties.end(),
                                    [&](const Property& p) { return p.ColumnName == column; });
    return found == entity.Properties.end() ? nullptr : &*found;
}

Property& RequireColumn(EntityType& entity, std::string_view column,
                        const MigrationOperation& operation) {
    auto* property = ColumnOf(entity, column);
    if (!property) Refuse(operation, "the model has no column " + std::string(column));
    return *property;
}

// Refuses column features that Describe does not carry into a property, because replaying them
// would lose them silently.
void RefuseUnmodelled(const ColumnDefinition& column, const MigrationOperation& operation) {
    if (column.ComputedColumnSql || column.IsStored) Refuse(operation, "a computed column");
    if (column.Comment) Refuse(operation, "a column comment");
    if (column.Collation) Refuse(operation, "a column collation");
    // An unset IsUnicode counts as true and an unset IsFixedLength as false. Other text passes
    // only with an explicit column type, which then carries that information into the model.
    const bool plainText = column.IsUnicode.value_or(true) && !column.IsFixedLength.value_or(false);
    if (!column.ColumnType && !plainText) {
        Refuse(operation, "non-Unicode or fixed-length text needs a column type");
    }
}

// Keys, indexes and foreign keys refer to properties by name, so dropping one of their columns
// would leave them naming a property that is gone.
void RefuseIfConstrained(const EntityType& entity, const Property& property,
                         const MigrationOperation& operation) {
    if (entity.IsKeyProperty(property.Name) || entity.IsIndexed(property.Name) ||
        entity.IsForeignKeyProperty(property.Name)) {
        Refuse(operation, "the column is part of a key, index or foreign key");
    }
}

void SetRowVersion(Property& property, bool rowVersion) {
    if (rowVersion) {
        property.IsRowVersion = true;
        property.IsConcurrencyToken = true;
        property.Generated = ValueGeneration::OnAddOrUpdate;
    } else if (property.IsRowVersion) {
        property.IsRowVersion = false;
        property.IsConcurrencyToken = false;
        property.Generated = ValueGeneration::Never;
    }
}

// Replaces the whole description instead of merging it: a length or precision the new definition
// leaves unset does not survive from the old one. The names are not touched.
void Describe(Property& property, const ColumnDefinition& column) {
    property.Kind = column.Kind;
    property.IsNullable = column.IsNullable;
    property.ColumnType = column.ColumnType;
    property.MaxLength = column.MaxLength;
    property.Precision = column.Precision;
    property.Scale = column.Scale;
    SetRowVersion(property, column.IsRowVersion);
}

// Key columns first, then the others in ordinal order of their names.
void InsertByName(EntityType& entity, Property property) {
    // With key Id followed by Email and UserName, a new LastLoginDate goes in before UserName. If
    // no later name is found, the position is the end of the list.
    auto position = std::find_if(
        entity.Properties.begin(), entity.Properties.end(), [&](const Property& existing) {
            return !entity.IsKeyProperty(existing.Name) && existing.Name > property.Name;
        });
    entity.Properties.insert(position, std::move(property));
}

void RenameIn(std::vector<std::string>& names, const std::string& from, const std::string& to) {
    std::replace(names.begin(), names.end(), from, to);
}

void ApplyAdd(Model& model, const AddColumnOperation& add, const MigrationOperation& operation) {
    auto& entity = TableOf(model, add.Schema, add.Table, operation);
    // Both names are checked, since the new property uses one text as property and column name,
    // while an existing property may have two different ones.
    if (ColumnOf(entity, add.Name) || entity.FindProperty(add.Name)) {
        Refuse(operation, "the column exists already");
    }
    RefuseUnmodelled(add.Column, operation);
    Property property;
    property.Name = add.Name;
    property.ColumnName = add.Name;
    Describe(property, add.Column);
    InsertByName(entity, std::move(property));
}

void ApplyDrop(Model& model, const DropColumnOperation& drop, const MigrationOperation& operation) {
    auto& entity = TableOf(model, drop.Schema, drop.Table, operation);
    const auto& property = RequireColumn(entity, drop.Name, operation);
    RefuseIfConstrained(entity, property, operation);
    // The name is copied because the reference points into the vector that the next statement
    // changes. The copy is still needed for removing the construction defaults.
    const auto name = property.Name;
    std::erase_if(entity.Properties, [&](const Property& p) { return p.Name == name; });
    std::erase_if(entity.ConstructionDefaults,
                  [&](const Modeling::ConstructionDefault& d) { return d.Property == name; });
}

void ApplyRename(Model& model, const RenameColumnOperation& rename,
                 const MigrationOperation& operation) {
    auto& entity = TableOf(model, rename.Schema, rename.Table, operation);
    // Renaming a column to its present name is refused here as well, because the lookup finds the
    // column itself.
    if (ColumnOf(entity, rename.NewName) || entity.FindProperty(rename.NewName)) {
        Refuse(operation, "a column " + rename.NewName + " exists already");
    }
    auto& property = RequireColumn(entity, rename.Name, operation);
    // Copied before the property is overwritten, as the lists below still hold the old name and
    // are searched for it.
    const auto oldName = property.Name;
    property.Name = rename.NewName;
    property.ColumnName = rename.NewName;
    // Key, index, foreign key and construction default entries hold property names, so all of them
    // have to follow the rename or they would point to nothing.
    if (entity.PrimaryKey) RenameIn(entity.PrimaryKey->Properties, oldName, rename.NewName);
    for (auto& index : entity.Indexes) RenameIn(index.Properties, oldName, rename.NewName);
    for (auto& foreignKey : entity.ForeignKeys) {
        RenameIn(foreignKey.Properties, oldName, rename.NewName);
    }
    for (auto& value : entity.ConstructionDefaults) {
        if (value.Property == oldName) value.Property = rename.NewName;
    }
}

// The recorded old state must be the model's: a mismatch means the operation
// was written against another model than the one it follows.
void CheckOldState(const Property& property, const ColumnDefinition& old,
                   const MigrationOperation& operation) {
    if (old.Kind != property.Kind) Refuse(operation, "the recorded old value type differs");
    if (old.IsNullable != property.IsNullable) {
        Refuse(operation, "the recorded old nullability differs");
    }
    // Types are compared only when both sides state one; an unset type on either side is accepted.
    if (old.ColumnType && property.ColumnType && !(*old.ColumnType == *property.ColumnType)) {
        Refuse(operation, "the recorded old column type differs");
    }
}

void ApplyAlter(Model& model, const AlterColumnOperation& alter,
                const MigrationOperation& operation) {
    auto& entity = TableOf(model, alter.Schema, alter.Table, operation);
    auto& property = RequireColumn(entity, alter.Name, operation);
    RefuseUnmodelled(alter.Column, operation);
    // Has to come before Describe, which overwrites the state that is compared here.
    CheckOldState(property, alter.OldColumn, operation);
    if (alter.Column.IsNullable && entity.IsKeyProperty(property.Name)) {
        Refuse(operation, "a key column cannot take null");
    }
    Describe(property, alter.Column);
}

}  // namespace

void ModelReplayer::Apply(Model& model, const MigrationOperation& operation) {
    // Handlers receive the concrete operation for its fields and also the whole variant, which
    // Refuse needs to describe it in an error message.
    std::visit(
        [&](const auto& op) {
            using Op = std::decay_t<decltype(op)>;
            if constexpr (std::is_same_v<Op, AddColumnOperation>) ApplyAdd(model, op, operation);
            if constexpr (std::is_same_v<Op, DropColumnOperation>) ApplyDrop(model, op, operation);
            if constexpr (std::is_same_v<Op, RenameColumnOperation>) {
                ApplyRename(model, op, operation);
            }
            if constexpr (std::is_same_v<Op, AlterColumnOperation>) {
                ApplyAlter(model, op, operation);
            }
        },
        operation);
}

// The model is taken by value, so a refusal halfway through the list discards the partly changed
// copy and leaves a model the caller passed by copy unchanged.
Model ModelReplayer::Apply(Model model, const std::vector<MigrationOperation>& operations) {
    for (const auto& operation : operations) Apply(model, operation);
    return model;
}

}  // namespace Velmora::ServerModel::Migrations
