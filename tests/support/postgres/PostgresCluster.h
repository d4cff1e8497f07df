#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "support/postgres/PgConnection.h"

namespace Velmora::Tests::Postgres {

// A throwaway PostgreSQL 15 cluster: initdb and postgres run as an unprivileged user (the
// "postgres" system user, or "nobody", when the tests run as root), listening only on a Unix
// socket in a private temporary folder. The server dies with the test process even when that
// process crashes (parent-death signal), and stopping it removes the folder.
class PostgresCluster {
public:
    PostgresCluster();  // throws std::runtime_error with the server's log when it cannot start
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // The cluster of this test executable: started on first use, stopped when the executable
    // exits. Call it from the main thread (the server is bound to the thread that started it).
    static PostgresCluster& Shared();

    // A fresh, empty database (lower-case letters, digits and '_'), replacing one of that name.
    PgConnection CreateDatabase(std::string_view name);
    PgConnection Connect(std::string_view database) const;

    const std::string& SocketDirectory() const { return directory_; }
    static constexpr int kPort = 5432;
    static constexpr std::string_view kSuperuser = "velmora";

private:
    void Start();
    void Stop() noexcept;
    std::string ReadLog() const;

    std::string directory_;
    std::string logPath_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool switchUser_ = false;
    pid_t server_ = -1;
};

}  // namespace Velmora::Tests::Postgres
