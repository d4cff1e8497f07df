/*
 * Creates random identifiers and converts them to and from their 36-character text form. Bytes are
 * kept in text order, so formatting and parsing both walk the array front to back without
 * swapping.
 */
#include "runtime/text/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace Velmora::Runtime {
namespace {

constexpr std::size_t kTextLength = 36;

bool IsDashPosition(std::size_t textIndex) {
    return textIndex == 8 || textIndex == 13 || textIndex == 18 || textIndex == 23;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Loops because getrandom can be interrupted by a signal or return fewer bytes than asked for;
// filled marks where the next call continues.
void FillRandom(std::array<std::uint8_t, 16>& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace

Guid Guid::NewGuid() {
    Guid guid;
    FillRandom(guid.Bytes);
    // Only the high four bits change: 0xab becomes 0x4b, so the third text group starts with 4.
    guid.Bytes[6] = static_cast<std::uint8_t>((guid.Bytes[6] & 0x0f) | 0x40);  // version 4
    guid.Bytes[8] = static_cast<std::uint8_t>((guid.Bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return guid;
}

std::string Guid::ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kTextLength);
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
        // Dashes before these bytes land at text positions 8, 13, 18 and 23, the ones
        // IsDashPosition checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[Bytes[i] >> 4];
        text += kDigits[Bytes[i] & 0x0f];
    }
    return text;
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
    if (text.size() != kTextLength) return std::nullopt;
    Guid guid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (IsDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = HexValue(text[i]);
        // The length check and the even number of digits between dashes keep i + 1 inside the
        // text.
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        guid.Bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return guid;
}

}  // namespace Velmora::Runtime
