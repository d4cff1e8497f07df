/*
 * Opens SQLite databases and runs statements on them under one recursive lock per connection. Open
 * shares a connection per file through a process-wide registry of weak pointers, which therefore
 * never keeps a file open itself. InsertRow and the savepoint methods run their SQL through
 * Execute and so take the lock again on the same thread. RunInTransaction in the header holds that
 * lock from BeginSavepoint to the release or rollback, which keeps savepointDepth_ in step with
 * SQLite's own savepoint stack.
 */
#include "runtime/sqlite/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "runtime/sqlite/SqliteException.h"

namespace Velmora::Runtime {

namespace {

constexpr int BusyTimeoutMilliseconds = 5000;

bool IsInMemory(const std::filesystem::path& path) {
    return path.empty() || path == ":memory:";
}

// SQLite creates files with the process umask; the databases of this client hold the user's
// data and are created private to the user before SQLite opens them.
void CreatePrivateFile(const std::filesystem::path& path) {
    // O_EXCL makes the call fail with EEXIST when the file is there, which counts as success: its
    // content and mode stay untouched.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw SqliteException(SQLITE_CANTOPEN,
                              "cannot create '" + path.string() + "': " + std::strerror(errno));
    }
}

std::filesystem::path RegistryKey(const std::filesystem::path& path) {
    // Gives different spellings of a path, such as "a/../b.db" and "b.db", one key. The weak form
    // is needed because the file may not exist yet.
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path));
}

struct Registry {
    std::mutex Mutex;
    std::map<std::filesystem::path, std::weak_ptr<SqliteConnection>> Open;
};

Registry& Connections() {
    static Registry registry;
    return registry;
}

}  // namespace

std::shared_ptr<SqliteConnection> SqliteConnection::Open(const std::filesystem::path& path) {
    // In-memory databases bypass the registry, so each call gets a separate, empty one.
    if (IsInMemory(path))
        return std::shared_ptr<SqliteConnection>(new SqliteConnection(":memory:"));

    auto& registry = Connections();
    // Held until the new connection is registered, so two threads cannot both open the same file.
    std::lock_guard lock(registry.Mutex);
    std::erase_if(registry.Open, [](const auto& entry) { return entry.second.expired(); });
    const auto key = RegistryKey(path);
    // The lookup inserts an empty entry for a new key. If opening then throws, that entry counts
    // as expired and the next Open removes it.
    if (auto existing = registry.Open[key].lock()) return existing;

    CreatePrivateFile(key);
    auto connection = std::shared_ptr<SqliteConnection>(new SqliteConnection(key));
    registry.Open[key] = connection;
    return connection;
}

SqliteConnection::SqliteConnection(std::filesystem::path path) : path_(std::move(path)) {
    // NOMUTEX turns off SQLite's own locking of the connection, so every use of database_ has to
    // happen under mutex_.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(path_.c_str(), &database_, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails. Message and code are read from
        // it before it is closed, and it is closed here because the destructor does not run when a
        // constructor throws.
        const std::string message =
            database_ != nullptr ? sqlite3_errmsg(database_) : sqlite3_errstr(result);
        const int code = database_ != nullptr ? sqlite3_extended_errcode(database_) : result;
        sqlite3_close_v2(database_);
        database_ = nullptr;
        throw SqliteException(code, "cannot open '" + path_.string() + "': " + message);
    }
    sqlite3_extended_result_codes(database_, 1);
    sqlite3_busy_timeout(database_, BusyTimeoutMilliseconds);
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close_v2(database_);
}

int SqliteConnection::Execute(std::string_view sql, const SqliteParameters& parameters) {
    std::lock_guard lock(mutex_);
    SqliteStatement statement(database_, sql);
    statement.Bind(parameters);
    while (statement.Step()) {
    }
    // Read under the same lock as the statement. SQLite updates this count for INSERT, UPDATE and
    // DELETE only; after other statements it still shows the earlier one.
    return sqlite3_changes(database_);
}

void SqliteConnection::ExecuteScript(const std::string& sql) {
    std::lock_guard lock(mutex_);
    char* error = nullptr;
    if (sqlite3_exec(database_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before sqlite3_free releases the text. Statements of the script that ran before
        // the failing one stay in effect unless a surrounding transaction is rolled back.
        const std::string message = error != nullptr ? error : sqlite3_errmsg(database_);
        sqlite3_free(error);
        throw SqliteException(sqlite3_extended_errcode(database_), "SQLite failed: " + message);
    }
}

void SqliteConnection::ForEachRow(std::string_view sql, const SqliteParameters& parameters,
                                  const std::function<bool(const SqliteStatement&)>& onRow) {
    std::lock_guard lock(mutex_);
    SqliteStatement statement(database_, sql);
    statement.Bind(parameters);
    while (statement.Step()) {
        if (!onRow(statement)) break;
    }
}

std::int64_t SqliteConnection::InsertRow(const std::string& sql,
                                         const SqliteParameters& parameters) {
    // Spans the insert and the rowid query; otherwise another thread's insert could come between
    // them and its rowid be returned.
    std::lock_guard lock(mutex_);
    Execute(sql, parameters);
    return sqlite3_last_insert_rowid(database_);
}

std::string SqliteConnection::BeginSavepoint() {
    // Names follow the nesting: velmora_savepoint_0 is the outermost, whose release commits, and a
    // nested call gets velmora_savepoint_1. The depth rises only once SQLite has accepted the
    // savepoint.
    const std::string name = "velmora_savepoint_" + std::to_string(savepointDepth_);
    Execute("SAVEPOINT " + name, SqliteParameters{});
    ++savepointDepth_;
    return name;
}

void SqliteConnection::ReleaseSavepoint(const std::string& name) {
    Execute("RELEASE " + name, SqliteParameters{});
    --savepointDepth_;
}

void SqliteConnection::RollBackSavepoint(const std::string& name) noexcept {
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow to
        // remove it.
        Execute("ROLLBACK TO " + name, SqliteParameters{});
        Execute("RELEASE " + name, SqliteParameters{});
    } catch (...) {
        // The transaction is already gone (SQLite rolled it back itself, for example after a
        // full disk); there is nothing left to undo.
    }
    // Lowered even when the SQL failed, because the matching BeginSavepoint raised it.
    --savepointDepth_;
}

}  // namespace Velmora::Runtime
