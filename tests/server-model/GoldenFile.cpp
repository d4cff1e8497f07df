/*
 * Compares text with a stored golden file and returns an empty string on a match, or a message
 * naming the first differing line. With VELMORA_UPDATE_GOLDEN set to exactly 1 it writes the file
 * instead and reports a match.
 */
#include "server-model/GoldenFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Velmora::Tests {
namespace {

std::filesystem::path GoldenPath(std::string_view name) {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    // The environment variable wins over the path fixed at build time.
    const std::filesystem::path root = source ? source : VELMORA_TEST_SOURCE_DIR;
    return root / "tests" / "server-model" / "golden" / name;
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream expectedLines(expected);
    std::istringstream actualLines(actual);
    std::string left;
    std::string right;
    for (int line = 1;; ++line) {
        const bool hasLeft = static_cast<bool>(std::getline(expectedLines, left));
        const bool hasRight = static_cast<bool>(std::getline(actualLines, right));
        // getline drops the line feed, so "a" and "a\n" differ as texts yet give equal lines; such
        // a pair ends up here.
        if (!hasLeft && !hasRight) return "line endings differ";
        if (!hasLeft || !hasRight || left != right) {
            return "line " + std::to_string(line) + "\n  golden: " + (hasLeft ? left : "(end)") +
                   "\n  actual: " + (hasRight ? right : "(end)");
        }
    }
}

}  // namespace

std::string CompareWithGolden(std::string_view name, const std::string& actual) {
    const auto path = GoldenPath(name);
    const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
    if (update && std::string_view(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement. Binary mode, here and when
        // reading, keeps the comparison byte for byte.
        std::ofstream(path, std::ios::binary) << actual;
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "golden file " + path.string() + " is missing; run with VELMORA_UPDATE_GOLDEN=1";
    }
    std::stringstream expected;
    expected << file.rdbuf();
    if (expected.str() == actual) return {};
    return "differs from " + path.string() + " at " + FirstDifference(expected.str(), actual) +
           "\n(VELMORA_UPDATE_GOLDEN=1 rewrites it after review)";
}

}  // namespace Velmora::Tests
