/*
 * Collects conditions, sort columns and a limit, then renders them as SELECT, COUNT or DELETE text
 * for a table mapping. Each Add call for a condition stores its text and its values together,
 * which keeps the '?' marks and the parameters in the same order. Column names are resolved only
 * when SQL is built, so an unknown column throws there and not when it is added.
 */
#include "runtime/sqlite/SqliteSelectBuilder.h"

namespace Velmora::Runtime {

namespace {

std::string OperatorSql(SqliteOperator op, bool valueIsNull) {
    switch (op) {
        // IS and IS NOT compare NULL as a value, so that filtering a nullable column on
        // "no value" finds the rows that have none.
        case SqliteOperator::Equal:
            return valueIsNull ? " IS ?" : " = ?";
        case SqliteOperator::NotEqual:
            return valueIsNull ? " IS NOT ?" : " <> ?";
        case SqliteOperator::Less:
            return " < ?";
        case SqliteOperator::LessOrEqual:
            return " <= ?";
        case SqliteOperator::Greater:
            return " > ?";
        case SqliteOperator::GreaterOrEqual:
            return " >= ?";
        case SqliteOperator::Like:
            return " LIKE ?";
    }
    // Only a value outside the enumerators gets here.
    return " = ?";
}

}  // namespace

void SqliteSelectBuilder::AddComparison(std::string column, SqliteOperator op, SqliteValue value) {
    const bool isNull = value.IsNull();
    // The text after the column name is fixed here, while the value is at hand. A null value is
    // still bound, so Equal with null gives " IS ?" and one parameter.
    conditions_.push_back({Comparison{std::move(column), op}, OperatorSql(op, isNull)});
    parameters_.push_back(std::move(value));
}

void SqliteSelectBuilder::AddCondition(std::string condition, SqliteParameters parameters) {
    // The parentheses keep an OR inside the condition together: without them "A = ? OR B = ?"
    // joined to another condition by AND would group differently.
    conditions_.push_back({std::nullopt, "(" + condition + ")"});
    for (auto& parameter : parameters) parameters_.push_back(std::move(parameter));
}

void SqliteSelectBuilder::AddOrder(std::string column, SqliteOrder order) {
    orders_.push_back({std::move(column), order});
}

std::string SqliteSelectBuilder::WhereClause(const SqliteTableMapping& mapping) const {
    std::string sql;
    for (const auto& condition : conditions_) {
        // The text is empty only before the first condition. With no conditions it stays empty and
        // the statement covers the whole table, also for DeleteSql.
        sql += sql.empty() ? " WHERE " : " AND ";
        if (condition.Compare) {
            sql += mapping.QuotedColumn(mapping.ColumnIndex(condition.Compare->Column));
        }
        // For a comparison this is the operator part, such as " = ?", which completes the column
        // name just added.
        sql += condition.RawSql;
    }
    return sql;
}

std::string SqliteSelectBuilder::SelectSql(const SqliteTableMapping& mapping) const {
    std::string sql = mapping.SelectSql() + WhereClause(mapping);
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        sql += i == 0 ? " ORDER BY " : ", ";
        sql += mapping.QuotedColumn(mapping.ColumnIndex(orders_[i].Column));
        sql += orders_[i].Direction == SqliteOrder::Descending ? " DESC" : " ASC";
    }
    if (limit_) sql += " LIMIT ?";
    return sql;
}

SqliteParameters SqliteSelectBuilder::SelectParameters() const {
    SqliteParameters parameters = parameters_;
    // LIMIT is the last mark in SelectSql, so its value goes last: a filter value of 7 with a
    // limit of 10 gives {7, 10}.
    if (limit_) parameters.emplace_back(*limit_);
    return parameters;
}

std::string SqliteSelectBuilder::CountSql(const SqliteTableMapping& mapping) const {
    return "SELECT COUNT(*) FROM " + SqliteTableMapping::QuoteIdentifier(mapping.TableName()) +
           WhereClause(mapping);
}

std::string SqliteSelectBuilder::DeleteSql(const SqliteTableMapping& mapping) const {
    return "DELETE FROM " + SqliteTableMapping::QuoteIdentifier(mapping.TableName()) +
           WhereClause(mapping);
}

}  // namespace Velmora::Runtime
