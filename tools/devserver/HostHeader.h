#pragma once

#include <string_view>

namespace Velmora::DevServer {

// The Host header of a request for the dev server: a loopback name (127.0.0.1, localhost, [::1])
// or the address it was told to listen on, with or without a port. Any other name is a page of
// some website that had its own name resolve to this machine.
class HostHeader {
public:
    static bool IsAccepted(std::string_view host, std::string_view listenAddress);
};

}  // namespace Velmora::DevServer
