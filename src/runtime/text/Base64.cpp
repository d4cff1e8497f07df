/*
 * Converts bytes to Base64 text and back for two alphabets that differ only in their last two
 * characters. Both variants share one encoder and one decoder, choosing the alphabet or its
 * reverse table and the padding rule. The decoder reports malformed text as an empty optional,
 * which the Try functions pass on and the throwing ones turn into a FormatException.
 */
#include "runtime/text/Base64.h"

#include <array>

#include "runtime/text/FormatException.h"

namespace Velmora::Runtime {

namespace {

constexpr std::string_view StandardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view UrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::int8_t Invalid = -1;

// Inverts an alphabet into a table indexed by byte value: '+' stands at position 62 of the
// standard one, so its entry is 62, while bytes outside the alphabet stay Invalid.
constexpr std::array<std::int8_t, 256> ReverseOf(std::string_view alphabet) {
    std::array<std::int8_t, 256> table{};
    table.fill(Invalid);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr auto StandardReverse = ReverseOf(StandardAlphabet);
constexpr auto UrlReverse = ReverseOf(UrlAlphabet);

bool IsAsciiWhiteSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string EncodeWith(std::span<const std::uint8_t> bytes, std::string_view alphabet, bool pad) {
    std::string text;
    // Rounds up to whole groups, which is exact with padding: 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes become four 6-bit indexes: 4D 61 6E splits into 19, 22, 5 and 46, giving
        // "TWFu".
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text.push_back(alphabet[(group >> 18) & 0x3F]);
        text.push_back(alphabet[(group >> 12) & 0x3F]);
        text.push_back(alphabet[(group >> 6) & 0x3F]);
        text.push_back(alphabet[group & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return text;
    // Missing bytes count as zero bits. The single byte 4D gives the indexes 19 and 16, so "TQ",
    // then "==" when padded.
    const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text.push_back(alphabet[(group >> 18) & 0x3F]);
    text.push_back(alphabet[(group >> 12) & 0x3F]);
    if (rest == 2) text.push_back(alphabet[(group >> 6) & 0x3F]);
    if (pad) text.append(rest == 1 ? "==" : "=");
    return text;
}

// Decodes, returning nothing on malformed text. With `paddingRequired` the text must be a whole
// number of four-character groups; otherwise padding is optional but still checked when present.
std::optional<std::vector<std::uint8_t>> DecodeWith(std::string_view text,
                                                    const std::array<std::int8_t, 256>& reverse,
                                                    bool paddingRequired) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t group = 0;
    std::size_t digits = 0;   // alphabet characters seen
    std::size_t padding = 0;  // '=' seen; nothing but white space and '=' may follow one
    for (const char c : text) {
        if (IsAsciiWhiteSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // The cast keeps bytes above 0x7F from becoming negative indexes where char is signed.
        const std::int8_t value = reverse[static_cast<unsigned char>(c)];
        if (value == Invalid || padding > 0) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        // Each fourth digit completes 24 bits. Clearing the group afterwards leaves only the
        // tail's digits in it when the loop ends.
        if (++digits % 4 == 0) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    const std::size_t tail = digits % 4;
    // One leftover digit holds 6 bits, too few for a byte.
    if (tail == 1) return std::nullopt;
    // Two leftover digits call for "==", three for "=", and none for no padding, so "TWFu=" is
    // rejected even where padding is optional.
    const std::size_t expectedPadding = tail == 0 ? 0 : 4 - tail;
    if (padding != 0 && padding != expectedPadding) return std::nullopt;
    if (paddingRequired && padding != expectedPadding) return std::nullopt;
    // Two digits hold 12 bits, of which the low 4 are filler: "TQ" is 19 * 64 + 16 = 1232, and
    // 1232 >> 4 is 77, or 4D.
    if (tail == 2) bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    if (tail == 3) {
        // Three digits hold 18 bits: two bytes and 2 filler bits. The casts keep just the low 8
        // bits of each shift.
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> OrThrow(std::optional<std::vector<std::uint8_t>> bytes,
                                  const char* kind) {
    if (!bytes) throw FormatException(std::string("The text is not valid ") + kind + ".");
    return std::move(*bytes);
}

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    return EncodeWith(bytes, StandardAlphabet, true);
}

std::string Base64::Encode(std::string_view bytes) {
    return Encode(AsBytes(bytes));
}

std::vector<std::uint8_t> Base64::Decode(std::string_view text) {
    // Empty text is valid and yields an empty vector, not an exception.
    return OrThrow(TryDecode(text), "Base64");
}

std::optional<std::vector<std::uint8_t>> Base64::TryDecode(std::string_view text) {
    return DecodeWith(text, StandardReverse, true);
}

std::string Base64::UrlEncode(std::span<const std::uint8_t> bytes) {
    return EncodeWith(bytes, UrlAlphabet, false);
}

std::string Base64::UrlEncode(std::string_view bytes) {
    return UrlEncode(AsBytes(bytes));
}

std::vector<std::uint8_t> Base64::UrlDecode(std::string_view text) {
    return OrThrow(TryUrlDecode(text), "Base64url");
}

std::optional<std::vector<std::uint8_t>> Base64::TryUrlDecode(std::string_view text) {
    return DecodeWith(text, UrlReverse, false);
}

}  // namespace Velmora::Runtime
