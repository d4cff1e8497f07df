/*
 * Runs an HTTP server on a background thread for the time between Start and Stop. Start returns
 * only when the server is running, and the destructor calls Stop, so the thread is joined before
 * the members go away.
 */
#include "support/LoopbackServer.h"

#include <chrono>
#include <stdexcept>

namespace Velmora::Testing {

LoopbackServer::LoopbackServer() {
    // Idle keep-alive connections hold a server thread; a short wait lets Stop() finish quickly.
    server_.set_keep_alive_timeout(1);
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Start() {
    // Binding happens before the thread starts, so port_ is set before anything else can run.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback server could not bind a port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the loopback server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LoopbackServer::Stop() {
    // Makes Stop do nothing before Start or on a second call, as when the destructor follows an
    // explicit Stop.
    if (!thread_.joinable()) return;
    server_.stop();
    // The thread ends only once listening has stopped, so the join must come after stop().
    thread_.join();
}

std::string LoopbackServer::BaseAddress() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace Velmora::Testing
