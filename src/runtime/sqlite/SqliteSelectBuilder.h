#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/sqlite/SqliteTableMapping.h"
#include "runtime/sqlite/SqliteValue.h"

namespace Velmora::Runtime {

enum class SqliteOperator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like };
enum class SqliteOrder { Ascending, Descending };

// The filter, order and limit of a query on one table, assembled into SQL whose values are all
// bound parameters. Conditions are joined with AND.
class SqliteSelectBuilder {
public:
    void AddComparison(std::string column, SqliteOperator op, SqliteValue value);
    // A condition written by the developer (fixed SQL text with '?' marks) and its values.
    void AddCondition(std::string condition, SqliteParameters parameters);
    void AddOrder(std::string column, SqliteOrder order);
    void SetLimit(std::int64_t count) { limit_ = count; }

    std::string SelectSql(const SqliteTableMapping& mapping) const;
    std::string CountSql(const SqliteTableMapping& mapping) const;
    std::string DeleteSql(const SqliteTableMapping& mapping) const;

    // The parameters of SelectSql; CountSql and DeleteSql take FilterParameters.
    SqliteParameters SelectParameters() const;
    const SqliteParameters& FilterParameters() const noexcept { return parameters_; }

private:
    std::string WhereClause(const SqliteTableMapping& mapping) const;

    struct Comparison {
        std::string Column;
        SqliteOperator Operator;
    };
    struct Condition {
        std::optional<Comparison> Compare;  // else RawSql
        std::string RawSql;
    };
    struct Order {
        std::string Column;
        SqliteOrder Direction;
    };

    std::vector<Condition> conditions_;
    SqliteParameters parameters_;
    std::vector<Order> orders_;
    std::optional<std::int64_t> limit_;
};

}  // namespace Velmora::Runtime
