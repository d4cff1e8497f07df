#include "host/linux/DownloadTarget.h"

#include <string>

namespace Velmora::Host::Linux {

namespace {

constexpr std::size_t kMaxNameBytes = 200;
constexpr int kMaxAttempts = 10000;

// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

std::string DownloadTarget::SafeFileName(std::string_view suggestedName) {
    const auto lastSeparator = suggestedName.find_last_of("/\\");
    if (lastSeparator != std::string_view::npos) suggestedName.remove_prefix(lastSeparator + 1);
    std::string name;
    for (char c : suggestedName) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
    }
    const auto first = name.find_first_not_of(". ");
    name = first == std::string::npos ? std::string() : name.substr(first);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    name = CutUtf8(std::move(name), kMaxNameBytes);
    return name.empty() ? "download" : name;
}

std::filesystem::path DownloadTarget::Choose(const std::filesystem::path& folder,
                                             std::string_view suggestedName) {
    const std::filesystem::path name(SafeFileName(suggestedName));
    const auto stem = name.stem().string();
    const auto extension = name.extension().string();
    auto candidate = folder / name;
    for (int attempt = 1; std::filesystem::exists(candidate) && attempt < kMaxAttempts; ++attempt) {
        candidate = folder / (stem + " (" + std::to_string(attempt) + ")" + extension);
    }
    return candidate;
}

}  // namespace Velmora::Host::Linux
