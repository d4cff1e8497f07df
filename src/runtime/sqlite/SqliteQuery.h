#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "runtime/sqlite/SqliteColumnConverter.h"
#include "runtime/sqlite/SqliteRowMapper.h"
#include "runtime/sqlite/SqliteSelectBuilder.h"

namespace Velmora::Runtime {

// A typed query on the table of Row, run by SqliteConnection::Select, Count or Delete:
//     SqliteQuery<Entry>()
//         .Where(&Entry::ResourceId, SqliteOperator::Equal, 7)
//         .OrderBy(&Entry::LastAccessed, SqliteOrder::Descending)
//         .Limit(10)
template <class Row>
class SqliteQuery {
public:
    template <class M, class V>
    SqliteQuery& Where(M Row::*member, SqliteOperator op, const V& value) {
        builder_.AddComparison(std::string(SqliteRowMapper<Row>::MemberName(member)), op,
                               ToSqliteValue(value));
        return *this;
    }

    template <class M>
    SqliteQuery& Where(M Row::*member, SqliteOperator op, std::nullopt_t) {
        builder_.AddComparison(std::string(SqliteRowMapper<Row>::MemberName(member)), op,
                               SqliteValue());
        return *this;
    }

    // A condition in fixed SQL text with '?' marks for its values, e.g. "FileSize > ?".
    SqliteQuery& Where(std::string condition, SqliteParameters parameters = {}) {
        builder_.AddCondition(std::move(condition), std::move(parameters));
        return *this;
    }

    template <class M>
    SqliteQuery& OrderBy(M Row::*member, SqliteOrder order = SqliteOrder::Ascending) {
        builder_.AddOrder(std::string(SqliteRowMapper<Row>::MemberName(member)), order);
        return *this;
    }

    SqliteQuery& Limit(std::int64_t count) {
        builder_.SetLimit(count);
        return *this;
    }

    const SqliteSelectBuilder& Builder() const noexcept { return builder_; }

private:
    SqliteSelectBuilder builder_;
};

}  // namespace Velmora::Runtime
