#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Runtime {

// Standard Base64 (RFC 4648 section 4, with padding) and Base64url (section 5, written without
// padding, read with or without it). Decoding ignores ASCII white space and rejects anything
// else that is not part of the alphabet or its padding.
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    static std::string Encode(std::string_view bytes);
    // Throws FormatException for text that is not valid Base64.
    static std::vector<std::uint8_t> Decode(std::string_view text);
    static std::optional<std::vector<std::uint8_t>> TryDecode(std::string_view text);

    static std::string UrlEncode(std::span<const std::uint8_t> bytes);
    static std::string UrlEncode(std::string_view bytes);
    // Throws FormatException for text that is not valid Base64url.
    static std::vector<std::uint8_t> UrlDecode(std::string_view text);
    static std::optional<std::vector<std::uint8_t>> TryUrlDecode(std::string_view text);
};

}  // namespace Velmora::Runtime
