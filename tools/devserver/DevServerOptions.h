#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmora::DevServer {

// Command line of the dev server: --port P (0 picks a free port), --data FOLDER, --host ADDRESS,
// --test-control.
struct DevServerOptions {
    std::string Host = "127.0.0.1";
    int Port = 5080;
    std::filesystem::path DataFolder = "tools/devserver/data";
    // Mounts the /test-control routes with which tests force answers (never for running the
    // client).
    bool TestControl = false;
    // Larger request bodies are refused with 413 before they are read into memory. Tests of
    // uploads at the client's image size limit raise it.
    std::size_t MaxRequestBodyBytes = 1024 * 1024;

    // Throws std::invalid_argument with a message fit for the user on a bad command line.
    static DevServerOptions Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

}  // namespace Velmora::DevServer
