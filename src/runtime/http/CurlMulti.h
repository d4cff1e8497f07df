#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

typedef void CURL;
typedef void CURLM;

namespace Velmora::Runtime {

// The process's one libcurl multi handle and the I/O thread that drives it. Every call into
// curl for a running transfer happens on that thread; other threads hand it commands. Transfers
// share its connection pool, so connections (and HTTP/2 sessions) are reused across clients.
class CurlMulti {
public:
    using TransferId = std::uint64_t;
    using DoneCallback = std::function<void(int curlCode)>;

    // Created on first use and never destroyed, so transfers may still finish during shutdown.
    static CurlMulti& Shared();

    TransferId NextId();

    // Adds the easy handle to the multi handle. `owner` is kept alive while the transfer runs;
    // `onDone` runs on the I/O thread once it has ended (not after Stop).
    void Start(TransferId id, CURL* easy, std::shared_ptr<void> owner, DoneCallback onDone);
    // Stops a running transfer; does nothing when it has already ended.
    void Stop(TransferId id);
    // Resumes a transfer whose write callback paused it.
    void Resume(TransferId id);

    // Runs work on the I/O thread (used by the commands above).
    void Post(std::function<void()> work);
    bool IsIoThread() const;

private:
    struct Running {
        CURL* Easy;
        std::shared_ptr<void> Owner;
        DoneCallback OnDone;
    };

    CurlMulti();
    void Run();
    void RunCommands();
    void ReadCompletions();

    CURLM* multi_;
    std::mutex mutex_;
    std::deque<std::function<void()>> commands_;
    std::map<TransferId, Running> running_;  // I/O thread only
    TransferId nextId_ = 1;
    std::thread::id ioThread_;
};

}  // namespace Velmora::Runtime
