/*
 * Turns the arguments of column operations into self-contained records and keeps them in one
 * ordered list. AddColumn and AlterColumn both get the shared facets from Definition, where the
 * template argument fixes the value kind, and then copy the remaining facets themselves;
 * AlterColumn also fills in the old state. Names, schemas, comments and collations arrive as views
 * and are stored as strings, so their text need only live as long as the call.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server-model/migrations/MigrationOperation.h"
#include "server-model/modeling/PropertyTypeTraits.h"

namespace Velmora::ServerModel::Migrations {

// The arguments of an add-column operation, in the order in which the operation
// takes them; T is the column's value type. Written with designated
// initialisers, an argument left out stays unset (flags false):
//
//   builder.AddColumn<DateTime>({.Name = "LastLoginDate", .Table =
//   "AspNetUsers",
//                                .Type = ColumnTypes::DateTime2, .Nullable =
//                                false, .DefaultValue = SmallestDateTime});
template <class T>
struct AddColumnArgs {
    // Designated initialisers must follow the declaration order, so moving a field breaks the
    // calls that name it in the old order.
    std::string_view Name{};
    std::string_view Table{};
    std::optional<Modeling::SqlFragment> Type{};
    std::optional<bool> Unicode{};
    std::optional<int> MaxLength{};
    bool RowVersion = false;
    std::optional<std::string_view> Schema{};
    bool Nullable = false;
    // Typed as T, so a default must fit the column's value type to compile. An empty text given
    // here is still a default, unlike an argument left out.
    std::optional<T> DefaultValue{};
    std::optional<Modeling::SqlFragment> DefaultValueSql{};
    std::optional<Modeling::SqlFragment> ComputedColumnSql{};
    std::optional<bool> FixedLength{};
    std::optional<std::string_view> Comment{};
    std::optional<std::string_view> Collation{};
    std::optional<int> Precision{};
    std::optional<int> Scale{};
    std::optional<bool> Stored{};
};

// Needs no value type, since a drop records only where the column is.
struct DropColumnArgs {
    std::string_view Name{};
    std::string_view Table{};
    std::optional<std::string_view> Schema{};
};

struct RenameColumnArgs {
    std::string_view Name{};
    std::string_view Table{};
    std::string_view NewName{};
    std::optional<std::string_view> Schema{};
};

// The arguments of an alter-column operation: the new state, then the recorded
// old state (an unset old value type means the new one), then the remaining
// facets paired with their old values.
template <class T>
struct AlterColumnArgs {
    std::string_view Name{};
    std::string_view Table{};
    std::optional<Modeling::SqlFragment> Type{};
    std::optional<bool> Unicode{};
    std::optional<int> MaxLength{};
    bool RowVersion = false;
    std::optional<std::string_view> Schema{};
    bool Nullable = false;
    std::optional<T> DefaultValue{};
    std::optional<Modeling::SqlFragment> DefaultValueSql{};
    std::optional<Modeling::SqlFragment> ComputedColumnSql{};
    // A kind rather than a C++ type, as the old type may differ from T: AlterColumn<std::int32_t>
    // with OldClrType = ValueKind::String records a text column that becomes an integer one.
    std::optional<Modeling::ValueKind> OldClrType{};
    std::optional<Modeling::SqlFragment> OldType{};
    std::optional<bool> OldUnicode{};
    std::optional<int> OldMaxLength{};
    bool OldRowVersion = false;
    bool OldNullable = false;
    // Already a ConstantValue, because the old default may be of a type other than T.
    std::optional<Modeling::ConstantValue> OldDefaultValue{};
    std::optional<Modeling::SqlFragment> OldDefaultValueSql{};
    std::optional<Modeling::SqlFragment> OldComputedColumnSql{};
    std::optional<bool> FixedLength{};
    std::optional<bool> OldFixedLength{};
    std::optional<std::string_view> Comment{};
    std::optional<std::string_view> OldComment{};
    std::optional<std::string_view> Collation{};
    std::optional<std::string_view> OldCollation{};
    std::optional<int> Precision{};
    std::optional<int> OldPrecision{};
    std::optional<int> Scale{};
    std::optional<int> OldScale{};
    std::optional<bool> Stored{};
    std::optional<bool> OldStored{};
};

// Collects the operations of one direction of a migration, in the order they
// are stated.
class MigrationBuilder {
public:
    template <class T>
    void AddColumn(const AddColumnArgs<T>& args) {
        AddColumnOperation operation;
        operation.Name = args.Name;
        operation.Table = args.Table;
        operation.Schema = ToString(args.Schema);
        // Must precede the assignments below: it replaces the whole definition and would wipe
        // facets set earlier.
        operation.Column = Definition<T>(args);
        operation.Column.Comment = ToString(args.Comment);
        operation.Column.Collation = ToString(args.Collation);
        operation.Column.IsFixedLength = args.FixedLength;
        operation.Column.Precision = args.Precision;
        operation.Column.Scale = args.Scale;
        operation.Column.IsStored = args.Stored;
        operations_.push_back(std::move(operation));
    }

    void DropColumn(const DropColumnArgs& args);
    void RenameColumn(const RenameColumnArgs& args);

    template <class T>
    void AlterColumn(const AlterColumnArgs<T>& args) {
        AlterColumnOperation operation;
        operation.Name = args.Name;
        operation.Table = args.Table;
        operation.Schema = ToString(args.Schema);
        operation.Column = Definition<T>(args);
        operation.Column.IsFixedLength = args.FixedLength;
        operation.Column.Comment = ToString(args.Comment);
        operation.Column.Collation = ToString(args.Collation);
        operation.Column.Precision = args.Precision;
        operation.Column.Scale = args.Scale;
        operation.Column.IsStored = args.Stored;
        // Refers into the operation, so the old state has to be complete before the operation is
        // moved into the list.
        auto& old = operation.OldColumn;
        // Only the kind falls back to the new state. The other old facets are taken as given: a
        // length of 256 that stays the same must be passed as both MaxLength and OldMaxLength, or
        // the old state records no length. Likewise, an omitted OldNullable records a column that
        // was not nullable.
        old.Kind = args.OldClrType.value_or(Modeling::PropertyTypeTraits<T>::Kind);
        old.ColumnType = args.OldType;
        old.IsUnicode = args.OldUnicode;
        old.MaxLength = args.OldMaxLength;
        old.IsRowVersion = args.OldRowVersion;
        old.IsNullable = args.OldNullable;
        old.DefaultValue = args.OldDefaultValue;
        old.DefaultValueSql = args.OldDefaultValueSql;
        old.ComputedColumnSql = args.OldComputedColumnSql;
        old.IsFixedLength = args.OldFixedLength;
        old.Comment = ToString(args.OldComment);
        old.Collation = ToString(args.OldCollation);
        old.Precision = args.OldPrecision;
        old.Scale = args.OldScale;
        old.IsStored = args.OldStored;
        operations_.push_back(std::move(operation));
    }

    // The reference is to the builder's own list, so a caller that outlives the builder must copy
    // it, as Migration does by returning by value.
    const std::vector<MigrationOperation>& Operations() const { return operations_; }

private:
    // The facets that an add and the new state of an alter share.
    template <class T, class Args>
    static ColumnDefinition Definition(const Args& args) {
        using Traits = Modeling::PropertyTypeTraits<T>;
        // Stops a T that is not a scalar property type at compile time, before it can become a
        // column.
        static_assert(Traits::IsScalar, "a column's value type");
        ColumnDefinition column;
        column.Kind = Traits::Kind;
        column.ColumnType = args.Type;
        column.IsUnicode = args.Unicode;
        column.MaxLength = args.MaxLength;
        column.IsRowVersion = args.RowVersion;
        column.IsNullable = args.Nullable;
        // Tests whether a default was given, not its value, so an explicit false or 0 is recorded
        // as a default too.
        if (args.DefaultValue) column.DefaultValue = Modeling::ToConstant(*args.DefaultValue);
        column.DefaultValueSql = args.DefaultValueSql;
        column.ComputedColumnSql = args.ComputedColumnSql;
        return column;
    }

    // Keeps unset and empty apart: no view gives no string, while an empty view gives an empty
    // string.
    static std::optional<std::string> ToString(std::optional<std::string_view> text) {
        if (!text) return std::nullopt;
        return std::string(*text);
    }

    // Call order is the order of the operations, so a column renamed from A to B must be named B
    // in later calls.
    std::vector<MigrationOperation> operations_;
};

}  // namespace Velmora::ServerModel::Migrations
