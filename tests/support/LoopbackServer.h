#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace Velmora::Testing {

// A real HTTP server on 127.0.0.1 at a free port, for tests that talk HTTP. Register routes on
// Server() before Start(); the server stops when the object is destroyed.
//
//     LoopbackServer server;
//     server.Server().Get("/ping", [](const httplib::Request&, httplib::Response& res) {
//         res.set_content("pong", "text/plain");
//     });
//     server.Start();
//     client.GetStringAsync(server.Url("/ping"));
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Server() noexcept { return server_; }

    // Binds a free port and serves on a thread of its own; returns once requests are accepted.
    void Start();
    void Stop();

    int Port() const noexcept { return port_; }
    // "http://127.0.0.1:<port>/"
    std::string BaseAddress() const;
    // The base address followed by `path` (which starts with '/').
    std::string Url(const std::string& path) const;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace Velmora::Testing
