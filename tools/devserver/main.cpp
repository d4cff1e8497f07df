#include <csignal>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "devserver/DevServer.h"

using Velmora::DevServer::DevServer;
using Velmora::DevServer::DevServerOptions;

namespace {

// Blocks SIGINT and SIGTERM for every thread and waits for one of them on the main thread.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    }
    void Wait() {
        int signal = 0;
        sigwait(&set_, &signal);
    }

private:
    sigset_t set_{};
};

}  // namespace

int main(int argc, char** argv) {
    DevServerOptions options;
    try {
        options = DevServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "velmora-devserver: " << error.what() << '\n' << DevServerOptions::Usage();
        return 2;
    }
    StopSignals signals;  // before any thread starts, so that all of them inherit the mask
    try {
        DevServer server(options);
        const int port = server.Start();
        std::cout << "velmora-devserver: listening on http://" << options.Host << ':' << port
                  << "/ with data from " << options.DataFolder.string() << std::endl;
        signals.Wait();
        server.Stop();
    } catch (const std::exception& error) {
        std::cerr << "velmora-devserver: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
