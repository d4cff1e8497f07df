/*
 * Runs all transfers on one detached thread. Other threads queue commands through Post, and the
 * loop runs them, lets libcurl make progress, reports finished transfers and waits. Because
 * running_ and the multi handle's transfers are changed only by that thread, they need no lock;
 * mutex_ guards the command queue and the id counter.
 */
#include "runtime/http/CurlMulti.h"

#include <curl/curl.h>

#include <cstdio>
#include <stdexcept>

namespace Velmora::Runtime {

namespace {
// The longest idle wait; a wakeup or socket activity ends it sooner.
constexpr int PollTimeoutMilliseconds = 1000;
}

CurlMulti& CurlMulti::Shared() {
    // Never deleted, so the detached thread can use it until the process exits.
    static CurlMulti* instance = new CurlMulti();
    return *instance;
}

CurlMulti::CurlMulti() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        throw std::runtime_error("libcurl could not be initialised");
    }
    multi_ = curl_multi_init();
    if (multi_ == nullptr) throw std::runtime_error("libcurl could not create a multi handle");
    std::thread thread([this] { Run(); });
    ioThread_ = thread.get_id();
    thread.detach();
}

CurlMulti::TransferId CurlMulti::NextId() {
    std::lock_guard lock(mutex_);
    return nextId_++;
}

void CurlMulti::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(work));
    }
    // Callable from any thread. If the loop is not waiting yet, its next poll returns at once, so
    // the command is not delayed.
    curl_multi_wakeup(multi_);
}

bool CurlMulti::IsIoThread() const {
    return std::this_thread::get_id() == ioThread_;
}

void CurlMulti::Start(TransferId id, CURL* easy, std::shared_ptr<void> owner, DoneCallback onDone) {
    Post([this, id, easy, owner = std::move(owner), onDone = std::move(onDone)]() mutable {
        const CURLMcode result = curl_multi_add_handle(multi_, easy);
        if (result != CURLM_OK) {
            // The transfer never enters running_, so a later Stop or Resume with this id does
            // nothing.
            onDone(CURLE_FAILED_INIT);
            return;
        }
        running_.emplace(id, Running{easy, std::move(owner), std::move(onDone)});
    });
}

// Does not call OnDone. An id that has already finished is ignored, since completion may overtake
// the queued command.
void CurlMulti::Stop(TransferId id) {
    Post([this, id] {
        const auto found = running_.find(id);
        if (found == running_.end()) return;
        curl_multi_remove_handle(multi_, found->second.Easy);
        // The owner may be released here, on the I/O thread, once nothing else holds it.
        running_.erase(found);
    });
}

void CurlMulti::Resume(TransferId id) {
    Post([this, id] {
        const auto found = running_.find(id);
        if (found != running_.end()) curl_easy_pause(found->second.Easy, CURLPAUSE_CONT);
    });
}

void CurlMulti::RunCommands() {
    std::deque<std::function<void()>> commands;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that commands run without the lock and may call Post themselves; what
        // they add runs in the next round.
        commands.swap(commands_);
    }
    for (auto& command : commands) command();
}

void CurlMulti::ReadCompletions() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Read before the handle is removed, because removal invalidates the message.
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi_, easy);
        for (auto it = running_.begin(); it != running_.end(); ++it) {
            if (it->second.Easy != easy) continue;
            // Moved out and erased first, so the callback finds the transfer gone from running_
            // while its owner lives until the callback returns. The erased iterator is why the
            // loop must stop here.
            Running done = std::move(it->second);
            running_.erase(it);
            done.OnDone(code);
            break;
        }
    }
}

void CurlMulti::Run() {
    for (;;) {
        RunCommands();
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        ReadCompletions();
        curl_multi_poll(multi_, nullptr, 0, PollTimeoutMilliseconds, nullptr);
    }
}

}  // namespace Velmora::Runtime
