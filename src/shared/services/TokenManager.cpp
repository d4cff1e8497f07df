/*
 * Reads claims and expiry out of a compact JWT. Both queries go through ReadPayload, which splits
 * the text, decodes its JSON parts and throws MalformedTokenException when that fails. The claim
 * map then flattens values to text, whereas the expiry test works on the raw JSON value and so can
 * treat each number type separately. No result is kept between calls, so each query decodes the
 * token afresh.
 */
#include "shared/services/TokenManager.h"

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/json/JsonException.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/text/Base64.h"
#include "shared/services/MalformedTokenException.h"

namespace Velmora::Shared::Services {
namespace {

constexpr std::string_view ExpiryClaim = "exp";

boost::json::object DecodeJsonPart(std::string_view part, const char* name) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = Runtime::Base64::UrlDecode(part);
    } catch (const std::exception& error) {
        throw MalformedTokenException(std::string("The JWT ") + name +
                                      " is not Base64url: " + error.what());
    }
    boost::json::value value;
    try {
        value = Runtime::JsonSerializer::Parse(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const Runtime::JsonException&) {
        // Reported below with the part's name.
    }
    // A failed parse leaves value as JSON null, so broken JSON and valid JSON of another kind,
    // such as [1], end in the same error.
    if (!value.is_object()) {
        throw MalformedTokenException(std::string("The JWT ") + name + " is not a JSON object.");
    }
    return std::move(value.as_object());
}

// Splits the compact form into its three parts and decodes the header and the payload; the
// signature part is ignored.
boost::json::object ReadPayload(std::string_view token) {
    const std::size_t first = token.find('.');
    // Without a first dot, second becomes npos too, so one test covers both missing dots. For
    // "aa.bb.cc" first is 2 and second is 5, which makes the payload the two characters from index
    // 3.
    const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        throw MalformedTokenException("The text is not a JWT in compact form (three parts).");
    }
    // Called only for its exception: a malformed header rejects the token, and the decoded object
    // is dropped.
    DecodeJsonPart(token.substr(0, first), "header");
    return DecodeJsonPart(token.substr(first + 1, second - first - 1), "payload");
}

std::string DoubleText(double number) {
    char buffer[32];
    // Writes the shortest text that reads back as the same double; that is at most 24 characters,
    // so the buffer suffices.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string ClaimText(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::string:
            return std::string(value.get_string());
        case boost::json::kind::null:
            return std::string();
        case boost::json::kind::double_:
            return DoubleText(value.get_double());
        default:
            // Integers, booleans and objects keep their JSON spelling, such as true; strings are
            // handled above because serialising would add quotes.
            return boost::json::serialize(value);
    }
}

// Seconds since the epoch, clamped to the 64-bit range.
std::int64_t ExpirySeconds(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::int64:
            return value.get_int64();
        case boost::json::kind::uint64:
            return value.get_uint64() > static_cast<std::uint64_t>(INT64_MAX)
                       ? INT64_MAX
                       : static_cast<std::int64_t>(value.get_uint64());
        case boost::json::kind::double_: {
            const double seconds = std::floor(value.get_double());
            if (std::isnan(seconds)) break;
            // The bounds lie just inside the 64-bit limits (about 9.223e18), because casting a
            // double beyond them is undefined behaviour.
            if (seconds >= 9.2e18) return INT64_MAX;
            if (seconds <= -9.2e18) return INT64_MIN;
            return static_cast<std::int64_t>(seconds);
        }
        case boost::json::kind::string: {
            const boost::json::string& text = value.get_string();
            std::int64_t seconds = 0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), seconds);
            // The whole text must be a number in range: "17x" stops early and an overflow sets ec,
            // so both reach the throw.
            if (result.ec == std::errc() && result.ptr == text.data() + text.size()) {
                return seconds;
            }
            break;
        }
        default:
            break;
    }
    throw MalformedTokenException("The JWT exp claim is not a number of seconds.");
}

}  // namespace

TokenManager::ClaimMap TokenManager::GetClaimsFromToken(std::string_view token) const {
    ClaimMap claims;
    for (const auto& member : ReadPayload(token)) {
        const std::string type(member.key());
        if (member.value().is_array()) {
            for (const boost::json::value& element : member.value().get_array()) {
                // Elements share one key, so the last one wins: ["a","b"] leaves "b", and an empty
                // array adds no entry.
                claims.insert_or_assign(type, ClaimText(element));
            }
        } else {
            claims.insert_or_assign(type, ClaimText(member.value()));
        }
    }
    return claims;
}

std::string TokenManager::GetEntitlement(std::string_view token, std::string_view claimType) const {
    const ClaimMap claims = GetClaimsFromToken(token);
    const auto found = claims.find(claimType);
    // An absent claim reads the same as one holding null or empty text.
    return found == claims.end() ? std::string() : found->second;
}

bool TokenManager::IsTokenExpired(std::string_view token) const {
    return IsTokenExpired(token, Clock::now());
}

bool TokenManager::IsTokenExpired(std::string_view token, Clock::time_point now) const {
    // Empty text counts as expired, whereas other text that is no JWT throws from ReadPayload.
    if (token.empty()) return true;
    const boost::json::object payload = ReadPayload(token);
    const boost::json::value* exp = payload.if_contains(ExpiryClaim);
    if (exp == nullptr) return true;

    // Compared in whole seconds plus the fraction, so that far-off expiry times cannot overflow.
    const std::int64_t expiry = ExpirySeconds(*exp);
    const auto nowSeconds = std::chrono::floor<std::chrono::seconds>(now);
    const std::int64_t wholeNow = nowSeconds.time_since_epoch().count();
    if (expiry != wholeNow) return expiry < wholeNow;
    // Within the expiry second the fraction decides: with expiry 100, a now of exactly 100 s is
    // still valid and 100.25 s is expired.
    return now > nowSeconds;
}

}  // namespace Velmora::Shared::Services
