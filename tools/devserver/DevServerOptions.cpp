/*
 * Turns the command line into DevServerOptions, reading the arguments from left to right over the
 * defaults. A repeated option keeps its last value, and the first bad argument throws.
 */
#include "devserver/DevServerOptions.h"

#include <charconv>
#include <stdexcept>

namespace Velmora::DevServer {

namespace {

int ParsePort(const std::string& text) {
    int port = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Refuses "80x", empty text, "-1" and "65536"; 0 passes and asks for a free port.
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        throw std::invalid_argument("invalid port: '" + text + "'");
    }
    return port;
}

bool IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

}  // namespace

DevServerOptions DevServerOptions::Parse(const std::vector<std::string>& args) {
    DevServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--test-control") {
            options.TestControl = true;
            continue;
        }
        // Names are checked before values, so an unknown option at the end is reported as unknown
        // and not as lacking a value.
        if (name != "--port" && name != "--data" && name != "--host") {
            throw std::invalid_argument("unknown option: '" + name + "'");
        }
        if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
        // Takes the next argument whatever it looks like: "--port --data" fails as an invalid
        // port.
        const std::string& value = args[++i];
        if (name == "--port") {
            options.Port = ParsePort(value);
        } else if (name == "--data") {
            options.DataFolder = value;
        } else {
            // The server has no authentication of its own: it must never face the network.
            if (!IsLoopback(value))
                throw std::invalid_argument("--host must be a loopback address");
            options.Host = value;
        }
    }
    return options;
}

const char* DevServerOptions::Usage() {
    return "usage: velmora-devserver [--port P] [--data FOLDER] [--host 127.0.0.1|::1]"
           " [--test-control]\n";
}

}  // namespace Velmora::DevServer
