/*
 * Reads sample files as raw bytes from one folder. The relative path is checked before it touches
 * the disk, and failures come back as an empty result.
 */
#include "devserver/SampleData.h"

#include <fstream>
#include <sstream>

namespace Velmora::DevServer {

namespace {

bool StaysInside(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    for (const auto& part : relative) {
        // Refuses any "..", even in "a/../b", which would stay inside.
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

SampleData::SampleData(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> SampleData::ReadText(std::string_view relativePath) const {
    const std::filesystem::path relative(relativePath);
    if (!StaysInside(relative)) return std::nullopt;
    const auto path = folder_ / relative;
    // Receives file system errors that would otherwise be thrown.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace Velmora::DevServer
