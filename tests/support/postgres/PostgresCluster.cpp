/*
 * Starts a private PostgreSQL server for the tests and hands out connections to it. The
 * constructor picks the user, makes the folder and calls Start, which runs initdb to completion,
 * launches postgres and polls until it answers. Spawn serves both programs, and the socket, data
 * and log share one folder. Stop undoes it all, from the destructor or from a failed constructor.
 * Connect and CreateDatabase rely on a constructor that has finished, so they do no waiting of
 * their own.
 */
#include "support/postgres/PostgresCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Velmora::Tests::Postgres {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kStartTimeout = 60s;
// Applies to each signal that Stop sends, so three ignored signals take about 45 seconds.
constexpr auto kStopTimeout = 15s;

std::string BinaryDirectory() {
    // The configured folder is taken unchecked; a wrong one shows up later as a failed initdb,
    // since execv then fails and the child exits with 127.
    if (const char* configured = std::getenv("VELMORA_PG_BINDIR")) return configured;
    const fs::path preferred = "/usr/lib/postgresql/15/bin";
    if (fs::exists(preferred / "postgres")) return preferred;
    throw std::runtime_error(
        "PostgreSQL 15 server binaries not found (run scripts/setup, or set "
        "VELMORA_PG_BINDIR)");
}

// The socket path must stay under the 107-byte limit, and an unprivileged server must be able
// to reach it, so a root run always uses /tmp.
std::string MakeTemporaryDirectory(bool asRoot) {
    std::string base = "/tmp";
    // A base of at most 59 characters plus the 18 of "/velmora-pg-XXXXXX" and the 14 of
    // "/.s.PGSQL.5432" gives 91, which is under the limit.
    if (const char* tmp = std::getenv("TMPDIR");
        tmp && !asRoot && std::string_view(tmp).size() < 60) {
        base = tmp;
    }
    std::string pattern = base + "/velmora-pg-XXXXXX";
    // mkdtemp replaces the X characters inside the string itself, so the pattern becomes the real
    // path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    return pattern;
}

// Runs `arguments` as a child process, as the given user when `switchUser`, with its output
// appended to `logPath`. With `dieWithParent` the child is sent SIGQUIT (PostgreSQL's immediate
// shutdown) when the thread that started it ends, so a crashed test run leaves no server behind.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& logPath, bool switchUser,
            uid_t uid, gid_t gid, bool dieWithParent) {
    // Built before fork, because allocating memory in the child is not async-signal-safe. The
    // pointers borrow from the arguments, which outlive the call.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // O_CLOEXEC closes this descriptor at exec, while the dup2 copies on standard output and error
    // stay open.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) throw std::runtime_error("cannot open " + logPath);
    if (switchUser && fchown(log, uid, gid) != 0) {
        close(log);
        throw std::runtime_error("cannot hand " + logPath + " to the server's user");
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, STDIN_FILENO);
        // The groups go first: once setuid has given up root, the process may no longer change
        // them.
        if (switchUser && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
            _exit(126);
        }
        // Set after the user switch, which would clear it.
        if (dieWithParent && (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent)) {
            _exit(125);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(log);
    if (child < 0) throw std::runtime_error("cannot start " + arguments.front());
    return child;
}

// Returns the exit code, or -1 when the child was killed by a signal or cannot be waited for, so
// any nonzero result means failure.
int WaitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls every 20 ms and reaps the child when it has ended. ECHILD means there is no such child
// left to wait for, which counts as ended.
bool ExitedWithin(pid_t child, std::chrono::steady_clock::duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno == ECHILD)) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// CreateDatabase pastes the name into quoted SQL, so the allowed set must keep out quotes.
// PostgreSQL cuts identifiers at 63 bytes, and a longer name would end up as a different one.
// "orders_1" passes, "Orders" does not.
bool ValidDatabaseName(std::string_view name) {
    if (name.empty() || name.size() > 63) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

}  // namespace

PostgresCluster::PostgresCluster() {
    // PostgreSQL refuses to run as root, so a root run needs another user for the server.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        const passwd* user = getpwnam("postgres");
        if (!user) user = getpwnam("nobody");
        if (!user) throw std::runtime_error("no unprivileged user to run PostgreSQL as");
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
        switchUser_ = true;
    }
    directory_ = MakeTemporaryDirectory(asRoot);
    logPath_ = directory_ + "/server.log";
    // mkdtemp creates the folder with access for its owner only, so without this the server's user
    // could not enter it.
    if (switchUser_ && chown(directory_.c_str(), uid_, gid_) != 0) {
        fs::remove_all(directory_);
        throw std::runtime_error("cannot hand " + directory_ + " to the server's user");
    }
    try {
        Start();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the server and
        // folder are cleaned up here.
        Stop();
        throw;
    }
}

PostgresCluster::~PostgresCluster() {
    Stop();
}

PostgresCluster& PostgresCluster::Shared() {
    // If the constructor throws, the static stays uninitialised and the next call tries again with
    // a new folder.
    static PostgresCluster cluster;
    return cluster;
}

void PostgresCluster::Start() {
    const auto bin = BinaryDirectory();
    const auto data = directory_ + "/data";
    const int initdb = WaitForExit(
        Spawn({bin + "/initdb", "--pgdata=" + data, "--username=" + std::string(kSuperuser),
               "--auth=trust", "--encoding=UTF8", "--locale=C", "--no-sync", "--no-instructions"},
              logPath_, switchUser_, uid_, gid_, false));
    if (initdb != 0) throw std::runtime_error("initdb failed:\n" + ReadLog());

    // Turning off fsync, synchronous commit and full page writes gives up crash recovery for
    // speed, which costs nothing here because the data is deleted at the end. The port is part of
    // the socket's file name, so clusters in different folders can share the number.
    server_ = Spawn({bin + "/postgres",
                     "-D",
                     data,
                     "-k",
                     directory_,
                     "-h",
                     "",
                     "-p",
                     std::to_string(kPort),
                     "-F",
                     "-c",
                     "synchronous_commit=off",
                     "-c",
                     "full_page_writes=off",
                     "-c",
                     "TimeZone=UTC",
                     "-c",
                     "shared_buffers=16MB",
                     "-c",
                     "max_connections=20",
                     "-c",
                     "dynamic_shared_memory_type=mmap"},
                    logPath_, switchUser_, uid_, gid_, true);

    const std::string port = std::to_string(kPort);
    const std::string user(kSuperuser);
    // libpq takes a host that begins with a slash as a socket folder. The arrays only hold
    // pointers, so the strings behind them must live until the loop ends.
    const char* keywords[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {directory_.c_str(), port.c_str(), user.c_str(), "postgres", nullptr};
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (PQpingParams(keywords, values, 0) != PQPING_OK) {
        int status = 0;
        if (waitpid(server_, &status, WNOHANG) == server_) {
            // The process is already reaped and its id may be reused, so Stop must not signal it.
            server_ = -1;
            throw std::runtime_error("postgres exited while starting:\n" + ReadLog());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("postgres did not start in time:\n" + ReadLog());
        }
        std::this_thread::sleep_for(50ms);
    }
}

void PostgresCluster::Stop() noexcept {
    // An id of -1 passed to kill would signal every process the user may signal.
    if (server_ > 0) {
        // Fast shutdown, then immediate, then kill: a stuck server must not hang the tests.
        for (int signal : {SIGINT, SIGQUIT, SIGKILL}) {
            kill(server_, signal);
            if (ExitedWithin(server_, kStopTimeout)) break;
        }
        server_ = -1;
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
}

// Start puts this text into its exceptions because Stop deletes the log along with the folder. A
// log that cannot be opened reads as empty.
std::string PostgresCluster::ReadLog() const {
    std::ifstream file(logPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

PgConnection PostgresCluster::Connect(std::string_view database) const {
    return PgConnection(directory_, kPort, std::string(kSuperuser), std::string(database));
}

PgConnection PostgresCluster::CreateDatabase(std::string_view name) {
    if (!ValidDatabaseName(name)) {
        throw std::invalid_argument("database names take a-z, 0-9 and _: " + std::string(name));
    }
    // A database cannot be dropped by a session connected to it, so the work is done from
    // "postgres". The two statements are sent separately because neither may run inside a
    // transaction block. template0 keeps out anything a test added to template1.
    auto maintenance = Connect("postgres");
    maintenance.Execute("DROP DATABASE IF EXISTS \"" + std::string(name) + "\"");
    maintenance.Execute("CREATE DATABASE \"" + std::string(name) + "\" TEMPLATE template0");
    return Connect(name);
}

}  // namespace Velmora::Tests::Postgres
