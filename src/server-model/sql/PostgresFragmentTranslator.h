#pragma once

#include <string>

#include "server-model/modeling/SqlFragment.h"

namespace Velmora::ServerModel::Sql {

// Translates the model's SQL Server texts (default expressions, index filters) to PostgreSQL
// through closed tables keyed by the constants of ModelNames.h. A text with no entry throws
// ModelError: an untranslated fragment is never passed through.
class PostgresFragmentTranslator {
public:
    static std::string DefaultSql(Modeling::SqlFragment sqlServerExpression);
    static std::string Filter(Modeling::SqlFragment sqlServerFilter);
};

}  // namespace Velmora::ServerModel::Sql
