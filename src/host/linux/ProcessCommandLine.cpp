/*
 * Reads the process's arguments and executable path from /proc/self, with an empty result on
 * failure.
 */
#include "host/linux/ProcessCommandLine.h"

#include <fstream>
#include <iterator>

namespace Velmora::Host::Linux {

std::vector<std::string> ProcessCommandLine::Arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    std::size_t start = 0;
    // Each argument ends with a null byte: "app" and "-x" give ends at 3 and 6, and start 7 equals
    // the size. Empty arguments are kept.
    while (start < text.size()) {
        const auto end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

std::filesystem::path ProcessCommandLine::ExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

}  // namespace Velmora::Host::Linux
