/*
 * Looks up a SQL Server fragment in one of two compile-time tables and returns the PostgreSQL text
 * stored beside it. Both public methods go through the same template and differ in the table they
 * pass and in the words that name the fragment in the error. No state is kept, so calls may come
 * in any order.
 */
#include "server-model/sql/PostgresFragmentTranslator.h"

#include <array>
#include <utility>

#include "server-model/ModelNames.h"
#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Sql {
namespace {

namespace Fragments = Names::Sql;
using Entry = std::pair<Modeling::SqlFragment, std::string_view>;

// The UTC expressions read the clock the way their SQL Server counterparts do: getutcdate() at
// statement start, sysutcdatetime() at the moment of the call.
constexpr std::array kDefaults{
    Entry{Fragments::MainCurrentTimeDefault, "(now() AT TIME ZONE 'UTC')"},
    Entry{Fragments::MainAlternateCurrentTimeDefault, "(clock_timestamp() AT TIME ZONE 'UTC')"},
    Entry{Fragments::IdentityUtcTimeDefault, "(clock_timestamp() AT TIME ZONE 'UTC')"},
    Entry{Fragments::IdentityClickTimeDefault, "LOCALTIMESTAMP"},
};

// The column names carry double quotes because PostgreSQL folds unquoted names to lower case,
// while the generator creates its columns with quoted, case-sensitive names.
constexpr std::array kFilters{
    Entry{Fragments::UserNameIndexFilter, "\"NormalizedUserName\" IS NOT NULL"},
    Entry{Fragments::RoleNameIndexFilter, "\"NormalizedName\" IS NOT NULL"},
    Entry{Fragments::EngagementMessageIndexFilter, "\"MessageId\" IS NOT NULL"},
};

// A template because the two tables have different lengths and so are different std::array types.
template <class Table>
std::string Translate(const Table& table, Modeling::SqlFragment fragment, const char* what) {
    for (const auto& [sqlServer, postgres] : table) {
        if (sqlServer == fragment) return std::string(postgres);
    }
    throw Modeling::ModelError(std::string("no PostgreSQL form of the ") + what + " '" +
                               fragment.ToString() + "'");
}

}  // namespace

std::string PostgresFragmentTranslator::DefaultSql(Modeling::SqlFragment sqlServerExpression) {
    return Translate(kDefaults, sqlServerExpression, "default expression");
}

std::string PostgresFragmentTranslator::Filter(Modeling::SqlFragment sqlServerFilter) {
    return Translate(kFilters, sqlServerFilter, "index filter");
}

}  // namespace Velmora::ServerModel::Sql
