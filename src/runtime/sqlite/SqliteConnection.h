#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/sqlite/SqliteColumnConverter.h"
#include "runtime/sqlite/SqliteQuery.h"
#include "runtime/sqlite/SqliteRowMapper.h"
#include "runtime/sqlite/SqliteStatement.h"
#include "runtime/sqlite/SqliteValue.h"

struct sqlite3;

namespace Velmora::Runtime {

// The one connection to a database file. Every operation is synchronous and takes the
// connection's lock, so one connection may be used from several thread-pool threads; callers
// on the UI thread run it through the thread pool. Values are always bound as parameters.
class SqliteConnection {
public:
    // Opens the database file (created with mode 0600 when missing), or returns the connection
    // already open for the same file. The file is closed when the last holder lets go.
    static std::shared_ptr<SqliteConnection> Open(const std::filesystem::path& path);

    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const std::filesystem::path& Path() const noexcept { return path_; }

    // ---- raw statements: one statement, '?' marks bound to the arguments in order ----

    // Runs a statement and returns the number of rows it changed.
    int Execute(std::string_view sql, const SqliteParameters& parameters);
    template <class... Args>
    int Execute(std::string_view sql, const Args&... args) {
        return Execute(sql, SqliteParameters{ToSqliteValue(args)...});
    }

    // Runs fixed SQL text of one or more statements without parameters (schema set-up).
    void ExecuteScript(const std::string& sql);

    // The first column of the first row; a result without rows reads as NULL.
    template <class V, class... Args>
    V ExecuteScalar(std::string_view sql, const Args&... args) {
        SqliteValue value;
        ForEachRow(sql, SqliteParameters{ToSqliteValue(args)...},
                   [&](const SqliteStatement& statement) {
                       value = statement.Column(0);
                       return false;
                   });
        return SqliteColumnConverter<V>::FromValue(value);
    }

    // Rows of a statement: a described struct takes the columns of its members' names (members
    // without a column keep their initial value); any other type reads the first column.
    template <class T, class... Args>
    std::vector<T> Query(std::string_view sql, const Args&... args) {
        return QueryWith<T>(sql, SqliteParameters{ToSqliteValue(args)...});
    }

    // Calls onRow for each result row while holding the lock, until it returns false.
    void ForEachRow(std::string_view sql, const SqliteParameters& parameters,
                    const std::function<bool(const SqliteStatement&)>& onRow);

    // ---- typed table operations on row types with a SqliteTableDefinition ----

    // Creates the table and its indexes unless they exist; an existing table keeps its rows.
    template <class Row>
    void CreateTable() {
        const auto& mapping = SqliteRowMapper<Row>::Mapping();
        RunInTransaction([&] {
            Execute(mapping.CreateTableSql(), SqliteParameters{});
            for (const auto& sql : mapping.CreateIndexSql()) Execute(sql, SqliteParameters{});
        });
    }

    template <class Row, class Key>
    std::optional<Row> Find(const Key& key) {
        const auto& mapping = SqliteRowMapper<Row>::Mapping();
        auto rows = QueryWith<Row>(mapping.FindSql(), SqliteParameters{ToSqliteValue(key)});
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }

    // Inserts the row and returns its rowid; a generated key is also written back into the row.
    template <class Row>
    std::int64_t Insert(Row& row) {
        const std::int64_t rowId = Insert(std::as_const(row));
        const auto& mapping = SqliteRowMapper<Row>::Mapping();
        if (mapping.HasGeneratedKey()) {
            SqliteRowMapper<Row>::SetMember(row, mapping.Definition().PrimaryKeyMember(),
                                            SqliteValue(rowId));
        }
        return rowId;
    }
    template <class Row>
    std::int64_t Insert(const Row& row) {
        const auto& mapping = SqliteRowMapper<Row>::Mapping();
        return InsertRow(mapping.InsertSql(),
                         mapping.InsertValues(SqliteRowMapper<Row>::Values(row)));
    }

    // Replaces every column of the row with the same key; returns the rows changed (0 or 1).
    template <class Row>
    int Update(const Row& row) {
        const auto& mapping = SqliteRowMapper<Row>::Mapping();
        return Execute(mapping.UpdateSql(),
                       mapping.UpdateValues(SqliteRowMapper<Row>::Values(row)));
    }

    template <class Row, class Key>
    int Delete(const Key& key) {
        return Execute(SqliteRowMapper<Row>::Mapping().DeleteByKeySql(),
                       SqliteParameters{ToSqliteValue(key)});
    }

    template <class Row>
    int DeleteAll() {
        return Execute(SqliteRowMapper<Row>::Mapping().DeleteAllSql(), SqliteParameters{});
    }

    template <class Row>
    std::vector<Row> Select(const SqliteQuery<Row>& query = {}) {
        const auto& builder = query.Builder();
        return QueryWith<Row>(builder.SelectSql(SqliteRowMapper<Row>::Mapping()),
                              builder.SelectParameters());
    }

    template <class Row>
    std::optional<Row> FirstOrDefault(SqliteQuery<Row> query) {
        auto rows = Select(query.Limit(1));
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }

    template <class Row>
    std::int64_t Count(const SqliteQuery<Row>& query = {}) {
        const auto& builder = query.Builder();
        SqliteValue count;
        ForEachRow(builder.CountSql(SqliteRowMapper<Row>::Mapping()), builder.FilterParameters(),
                   [&](const SqliteStatement& statement) {
                       count = statement.Column(0);
                       return false;
                   });
        return count.AsInteger();
    }

    template <class Row>
    int Delete(const SqliteQuery<Row>& query) {
        const auto& builder = query.Builder();
        return Execute(builder.DeleteSql(SqliteRowMapper<Row>::Mapping()),
                       builder.FilterParameters());
    }

    // ---- transactions ----

    // Runs work as one transaction holding the lock: committed when it returns, rolled back when
    // it throws (the exception propagates). Nested calls become savepoints.
    template <class Work>
    std::invoke_result_t<Work&> RunInTransaction(Work&& work) {
        std::lock_guard lock(mutex_);
        const std::string savepoint = BeginSavepoint();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
                work();
                ReleaseSavepoint(savepoint);
            } else {
                auto result = work();
                ReleaseSavepoint(savepoint);
                return result;
            }
        } catch (...) {
            RollBackSavepoint(savepoint);
            throw;
        }
    }

private:
    explicit SqliteConnection(std::filesystem::path path);

    template <class T>
    std::vector<T> QueryWith(std::string_view sql, const SqliteParameters& parameters) {
        std::vector<T> rows;
        if constexpr (boost::describe::has_describe_members<T>::value) {
            std::vector<int> resultColumns;
            ForEachRow(sql, parameters, [&](const SqliteStatement& statement) {
                if (resultColumns.empty()) {
                    resultColumns = statement.MatchColumns(SqliteRowMapper<T>::MemberNames());
                }
                rows.push_back(SqliteRowMapper<T>::Read(statement, resultColumns));
                return true;
            });
        } else {
            ForEachRow(sql, parameters, [&](const SqliteStatement& statement) {
                rows.push_back(SqliteColumnConverter<T>::FromValue(statement.Column(0)));
                return true;
            });
        }
        return rows;
    }

    std::int64_t InsertRow(const std::string& sql, const SqliteParameters& parameters);
    std::string BeginSavepoint();
    void ReleaseSavepoint(const std::string& name);
    void RollBackSavepoint(const std::string& name) noexcept;

    std::filesystem::path path_;
    sqlite3* database_ = nullptr;
    std::recursive_mutex mutex_;
    int savepointDepth_ = 0;
};

}  // namespace Velmora::Runtime
