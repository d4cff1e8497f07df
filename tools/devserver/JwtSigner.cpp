/*
 * Builds and checks three-part tokens of header, claims and signature, each base64url encoded and
 * joined by dots. Issue and Verify compute the signature with the same helper over the same bytes,
 * the first two parts with the dot between them. Verify goes from cheap to specific: shape,
 * signature, algorithm, then issuer and expiry, and any failure gives the same empty result.
 */
#include "devserver/JwtSigner.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <stdexcept>

#include "devserver/DevCrypto.h"
#include "runtime/text/Base64.h"

namespace Velmora::DevServer {

namespace {

// 32 bytes is the output size of SHA-256, the usual lower bound for an HS256 key.
constexpr std::size_t MinimumKeySize = 32;
constexpr std::string_view Header = R"({"alg":"HS256","typ":"JWT"})";

std::optional<boost::json::object> DecodeObject(std::string_view part) {
    const auto bytes = Runtime::Base64::TryUrlDecode(part);
    if (!bytes) return std::nullopt;
    boost::system::error_code error;
    // The error_code overload reports malformed JSON through `error` instead of throwing, so bad
    // text ends as an empty result.
    auto value = boost::json::parse(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
    if (error || !value.is_object()) return std::nullopt;
    return std::move(value.as_object());
}

std::int64_t UnixSeconds(JwtSigner::Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace

JwtSigner::JwtSigner(std::vector<std::uint8_t> key, std::string issuer)
    : key_(std::move(key)), issuer_(std::move(issuer)) {
    if (key_.size() < MinimumKeySize) {
        throw std::invalid_argument("the JWT signing key must hold at least 32 bytes");
    }
}

std::string JwtSigner::Signature(std::string_view signingInput) const {
    return Runtime::Base64::UrlEncode(DevCrypto::HmacSha256(key_, signingInput));
}

std::string JwtSigner::Issue(boost::json::object claims, std::chrono::seconds lifetime,
                             Clock::time_point now) const {
    // Assigning through [] replaces claims of the same name that the caller passed in.
    claims["iss"] = issuer_;
    claims["iat"] = UnixSeconds(now);
    claims["exp"] = UnixSeconds(now + lifetime);
    claims["jti"] = DevCrypto::RandomToken(12);
    const std::string signingInput = Runtime::Base64::UrlEncode(Header) + '.' +
                                     Runtime::Base64::UrlEncode(boost::json::serialize(claims));
    return signingInput + '.' + Signature(signingInput);
}

std::optional<boost::json::object> JwtSigner::Verify(std::string_view token,
                                                     Clock::time_point now) const {
    const std::size_t first = token.find('.');
    // If there is no first dot, npos is carried over so that the next test refuses the token.
    const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    // Exactly two dots are required. For "aa.bbb.cc" first is 2 and second is 6, so the claims
    // part below is the 3 characters from position 3.
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view signingInput = token.substr(0, second);
    // Checked before anything is decoded, so the JSON parser sees just text signed with this key.
    // The comparison takes fixed time so that its duration does not show how many characters
    // matched.
    if (!DevCrypto::FixedTimeEquals(Signature(signingInput), token.substr(second + 1))) {
        return std::nullopt;
    }
    const auto header = DecodeObject(token.substr(0, first));
    const auto* algorithm = header ? header->if_contains("alg") : nullptr;
    if (algorithm == nullptr || !algorithm->is_string() || algorithm->as_string() != "HS256") {
        return std::nullopt;
    }
    auto claims = DecodeObject(token.substr(first + 1, second - first - 1));
    if (!claims) return std::nullopt;
    const auto* issuer = claims->if_contains("iss");
    const auto* expiry = claims->if_contains("exp");
    // The expiry must be an integer. A token whose exp equals the current second still passes; one
    // second later it does not.
    if (issuer == nullptr || !issuer->is_string() || issuer->as_string() != issuer_ ||
        expiry == nullptr || !expiry->is_int64() || expiry->as_int64() < UnixSeconds(now)) {
        return std::nullopt;
    }
    return claims;
}

}  // namespace Velmora::DevServer
