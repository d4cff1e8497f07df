/*
 * Walks the described members of a row type at compile time to turn a row object into column
 * values and a result row back into an object. Columns, MemberNames, Values and Read iterate the
 * same Members list, so position i means the same member in the mapping, in the parameters and in
 * resultColumns. The conversion of a single value is left to the SqliteColumnConverter of the
 * member's type. MemberName goes from a member pointer to a column name, which lets SqliteQuery
 * name columns without string literals.
 */
#pragma once

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/sqlite/SqliteColumnConverter.h"
#include "runtime/sqlite/SqliteException.h"
#include "runtime/sqlite/SqliteStatement.h"
#include "runtime/sqlite/SqliteTableDefinition.h"
#include "runtime/sqlite/SqliteTableMapping.h"

namespace Velmora::Runtime {

// Maps a row type described with BOOST_DESCRIBE_STRUCT to columns: one column per public member,
// in declaration order, named after the member.
template <class Row>
class SqliteRowMapper {
    static_assert(boost::describe::has_describe_members<Row>::value,
                  "a row type must be described with BOOST_DESCRIBE_STRUCT");

public:
    using Members = boost::describe::describe_members<Row, boost::describe::mod_public |
                                                               boost::describe::mod_inherited>;

    // The table of the row type; needs SqliteTableSchema<Row> (or Row::SqliteTable()).
    static const SqliteTableMapping& Mapping() {
        // Built on first use and shared afterwards. If the definition is invalid the constructor
        // throws, the static stays uninitialised and the next call tries again.
        static const SqliteTableMapping mapping(SqliteTableSchema<Row>::Definition(), Columns());
        return mapping;
    }

    static std::vector<SqliteColumn> Columns() {
        std::vector<SqliteColumn> columns;
        boost::mp11::mp_for_each<Members>([&](auto member) {
            using Converter = SqliteColumnConverter<MemberType<decltype(member)>>;
            columns.push_back({member.name, Converter::DeclaredType, Converter::Nullable});
        });
        return columns;
    }

    static std::vector<std::string_view> MemberNames() {
        std::vector<std::string_view> names;
        boost::mp11::mp_for_each<Members>([&](auto member) { names.push_back(member.name); });
        return names;
    }

    // Includes the key, even a generated one; SqliteTableMapping::InsertValues and UpdateValues
    // drop or move it.
    static SqliteParameters Values(const Row& row) {
        SqliteParameters values;
        boost::mp11::mp_for_each<Members>([&](auto member) {
            using Converter = SqliteColumnConverter<MemberType<decltype(member)>>;
            values.push_back(Converter::ToValue(row.*member.pointer));
        });
        return values;
    }

    // Reads the current result row; resultColumns[i] is the result column of the i-th member, or
    // -1 when the result has no column of that name (the member keeps its initial value).
    static Row Read(const SqliteStatement& statement, const std::vector<int>& resultColumns) {
        // The braces value-initialise the row, so a member without a result column holds its
        // default and not an indeterminate value.
        Row row{};
        std::size_t index = 0;
        boost::mp11::mp_for_each<Members>([&](auto member) {
            // The index advances before the early return, so a missing column does not shift the
            // later members: with {0, -1, 1} the second member is skipped and the third reads
            // result column 1. The vector needs an entry for each member.
            const int column = resultColumns[index++];
            if (column < 0) return;
            using Converter = SqliteColumnConverter<MemberType<decltype(member)>>;
            try {
                row.*member.pointer = Converter::FromValue(statement.Column(column));
            } catch (const SqliteException& error) {
                // The converter sees only the value, so the column name is added here while the
                // result code is kept.
                throw SqliteException(error.ResultCode(),
                                      "column '" + std::string(member.name) + "': " + error.what());
            }
        });
        return row;
    }

    template <class M>
    static std::string_view MemberName(M Row::*pointer) {
        std::string_view name;
        boost::mp11::mp_for_each<Members>([&](auto member) {
            // Pointers to members of another type cannot be compared with this one, so they are
            // dropped at compile time. A pointer to a base class member converts to M Row::*, so
            // inherited members are found too.
            if constexpr (std::is_convertible_v<decltype(member.pointer), M Row::*>) {
                if (static_cast<M Row::*>(member.pointer) == pointer) name = member.name;
            }
        });
        if (name.empty()) {
            throw SqliteException(SqliteConversion::MisuseCode, "the member is not described");
        }
        return name;
    }

    // The name is compared case-sensitively, and one that matches no member leaves the row
    // unchanged.
    static void SetMember(Row& row, std::string_view name, const SqliteValue& value) {
        boost::mp11::mp_for_each<Members>([&](auto member) {
            if (name != member.name) return;
            using Converter = SqliteColumnConverter<MemberType<decltype(member)>>;
            row.*member.pointer = Converter::FromValue(value);
        });
    }

private:
    template <class Descriptor>
    using MemberType = std::remove_cvref_t<decltype(std::declval<Row&>().*Descriptor::pointer)>;
};

}  // namespace Velmora::Runtime
