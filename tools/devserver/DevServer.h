#pragma once

#include <memory>

#include "devserver/DevServerOptions.h"

namespace Velmora::DevServer {

// The local API server: loopback only, CORS for the client's page origin, the routes of every
// registered route area.
class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds (port 0 takes a free port) and serves on a thread of its own; returns the port.
    // Throws std::runtime_error when the address cannot be bound.
    int Start();
    void Stop();
    int Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Velmora::DevServer
