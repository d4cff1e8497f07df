// Runs a fuzz target once over every file of the directories (or files) given on the command
// line, so that the normal test build replays each target's corpus under the sanitizers without
// libFuzzer. A failure is whatever the sanitizers or an escaping exception make of it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<char> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RunOne(const std::filesystem::path& file) {
    const std::vector<char> bytes = ReadAll(file);
    // A copy of exactly the input's size, so that AddressSanitizer sees reads past its end.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
        } else {
            files.push_back(path);
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            RunOne(file);
            ++count;
        }
    }
    if (count == 0) {
        std::cerr << "no corpus file found\n";
        return 1;
    }
    std::cout << "ran " << count << " inputs\n";
    return 0;
}
