/*
 * Runs a benchmark command through a shell pipe, gathers its whole output, then scans the lines
 * for the reported rate.
 */
#include "OpenSslSpeed.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

// Runs the openssl command and reads the AES-256-CBC line: thousands of bytes per second.
double MeasureOpenSsl(bool decrypt, std::size_t blockSize) {
    const std::string command = std::string("openssl speed ") + (decrypt ? "-decrypt " : "") +
                                "-evp aes-256-cbc -seconds 1 -bytes " + std::to_string(blockSize) +
                                " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);

    std::istringstream lines(output);
    std::string line;
    double thousands = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, value;
        // strtod stops at the trailing k, so a value of 1500.25k gives 1500.25 and the function
        // returns 1500250. A later matching line replaces an earlier one; with no match the result
        // stays 0.
        if (fields >> name >> value && name == "AES-256-CBC" && value.ends_with('k')) {
            thousands = std::strtod(value.c_str(), nullptr);
        }
    }
    return thousands * 1000.0;
}
