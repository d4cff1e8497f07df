/*
 * Maps a SQL Server type name to a PostgreSQL type by its exact text: first through a table of
 * fixed names, then through names that need a flag, last by parsing the numbers in parentheses.
 * Matching is case-sensitive, so "INT" is not recognised. A name that no step accepts ends in
 * ModelError, not in a fallback type.
 */
#include "server-model/sql/PostgresTypeMapper.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Sql {
namespace {

// The bare decimal spells out SQL Server's default of (18, 0), because a bare numeric in
// PostgreSQL has no fixed precision or scale. The size must follow the list: a larger one would
// leave empty entries that match an empty type name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kPlainTypes{{
    {"int", "integer"},
    {"bigint", "bigint"},
    {"smallint", "smallint"},
    {"bit", "boolean"},
    {"uniqueidentifier", "uuid"},
    {"date", "date"},
    {"datetime", "timestamp(3)"},
    {"datetime2", "timestamp(6)"},
    {"datetimeoffset", "timestamp(6) with time zone"},
    {"decimal", "numeric(18, 0)"},
    {"nvarchar(max)", "text"},
    {"varchar(max)", "text"},
}};

// The whole text must be a number once outer spaces are gone: " 2" gives 2, while "max", "12x", an
// empty text or a value too large for int gives nothing.
std::optional<int> ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "name(a, b)" -> the numbers between the parentheses, or nothing when the text has another shape.
std::optional<std::vector<int>> Arguments(std::string_view type, std::string_view name) {
    // The 3 stands for two parentheses and at least one character between them, and keeps the
    // indexing below in bounds. For "decimal(18, 2)" the inner text is "18, 2", which yields 18
    // and 2.
    if (type.size() < name.size() + 3 || type.substr(0, name.size()) != name ||
        type[name.size()] != '(' || type.back() != ')') {
        return std::nullopt;
    }
    auto inner = type.substr(name.size() + 1, type.size() - name.size() - 2);
    std::vector<int> numbers;
    while (true) {
        const auto comma = inner.find(',');
        const auto number = ParseNumber(inner.substr(0, comma));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        // A returned list holds at least one number, so callers may use front() without a check.
        if (comma == std::string_view::npos) return numbers;
        inner.remove_prefix(comma + 1);
    }
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

std::optional<PostgresColumnType> MapSized(std::string_view type) {
    if (const auto n = Arguments(type, "nvarchar");
        n && n->size() == 1 && InRange((*n)[0], 1, 4000)) {
        return PostgresColumnType{"varchar(" + std::to_string((*n)[0]) + ")"};
    }
    if (const auto n = Arguments(type, "varchar");
        n && n->size() == 1 && InRange((*n)[0], 1, 8000)) {
        return PostgresColumnType{"varchar(" + std::to_string((*n)[0]) + ")"};
    }
    if (const auto n = Arguments(type, "datetime2");
        n && n->size() == 1 && InRange((*n)[0], 0, 7)) {
        // PostgreSQL keeps microseconds at most; finer SQL Server precisions round to them.
        return PostgresColumnType{"timestamp(" + std::to_string(std::min((*n)[0], 6)) + ")"};
    }
    // One number means scale 0, so decimal(10) becomes numeric(10, 0). The scale may not exceed
    // the precision: decimal(5, 7) falls through and is refused.
    if (const auto n = Arguments(type, "decimal"); n && InRange(n->front(), 1, 38)) {
        const int scale = n->size() == 2 ? (*n)[1] : 0;
        if (n->size() <= 2 && InRange(scale, 0, n->front())) {
            return PostgresColumnType{"numeric(" + std::to_string(n->front()) + ", " +
                                      std::to_string(scale) + ")"};
        }
    }
    // The length is checked but then dropped, since bytea takes none.
    if (const auto n = Arguments(type, "varbinary");
        n && n->size() == 1 && InRange((*n)[0], 1, 8000)) {
        return PostgresColumnType{"bytea"};
    }
    return std::nullopt;
}

}  // namespace

PostgresColumnType PostgresTypeMapper::Map(std::string_view sqlServerType) {
    for (const auto& [name, postgres] : kPlainTypes) {
        if (sqlServerType == name) return PostgresColumnType{std::string(postgres)};
    }
    if (sqlServerType == "tinyint") return PostgresColumnType{"smallint", true, false};
    if (sqlServerType == "rowversion") return PostgresColumnType{"bytea", false, true};
    // Handled before MapSized, which accepts numbers only and would refuse "max".
    if (sqlServerType == "varbinary(max)") return PostgresColumnType{"bytea"};
    if (auto sized = MapSized(sqlServerType)) return *sized;
    throw Modeling::ModelError("no PostgreSQL type stands for the SQL Server type '" +
                               std::string(sqlServerType) + "'");
}

}  // namespace Velmora::ServerModel::Sql
