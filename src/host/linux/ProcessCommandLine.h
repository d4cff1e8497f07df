#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Velmora::Host::Linux {

// The running process as the kernel describes it.
class ProcessCommandLine {
public:
    // The command-line arguments, the program path first; empty when they cannot be read.
    static std::vector<std::string> Arguments();
    // The absolute path of the running executable; empty when it cannot be read.
    static std::filesystem::path ExecutablePath();
};

}  // namespace Velmora::Host::Linux
