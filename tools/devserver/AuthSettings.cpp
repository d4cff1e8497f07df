/*
 * Turns the optional configuration file into AuthSettings: without it the struct's defaults stand
 * beside a random key, with it a usable key is required and the other values may be overridden.
 * Each failed check ends in Unusable, which throws, so Load never returns settings from a file it
 * has rejected.
 */
#include "devserver/AuthSettings.h"

#include <boost/json/parse.hpp>

#include <iostream>
#include <stdexcept>

#include "devserver/DevCrypto.h"
#include "devserver/SampleData.h"
#include "runtime/text/Base64.h"

namespace Velmora::DevServer {

namespace {

constexpr std::string_view ConfigFile = "auth/config.json";

// Being noreturn, it lets callers use a value right after the check that guards it.
[[noreturn]] void Unusable(const std::string& why) {
    throw std::runtime_error(std::string(ConfigFile) + ": " + why);
}

std::chrono::seconds Seconds(const boost::json::object& config, std::string_view name,
                             std::chrono::seconds fallback) {
    const auto* value = config.if_contains(name);
    if (value == nullptr) return fallback;
    // A quoted "900" and a fractional 900.5 are refused, as are zero and negative numbers; only an
    // absent name gives the fallback.
    if (!value->is_int64() || value->as_int64() <= 0) {
        Unusable(std::string(name) + " must be a positive whole number");
    }
    return std::chrono::seconds(value->as_int64());
}

}  // namespace

AuthSettings AuthSettings::Load(const SampleData& data) {
    AuthSettings settings;
    const auto text = data.ReadText(ConfigFile);
    if (!text) {
        std::cerr << "velmora-devserver: no " << ConfigFile
                  << " in the data folder; tokens are signed with a random key for this run\n";
        // Tokens signed in an earlier run do not verify against the new key.
        settings.SigningKey = DevCrypto::RandomBytes(32);
        return settings;
    }
    boost::system::error_code error;
    // This overload reports a syntax error through `error` instead of throwing, so the failure can
    // name the file.
    const auto document = boost::json::parse(*text, error);
    if (error || !document.is_object()) Unusable("not a JSON object");
    const auto& config = document.as_object();

    const auto* key = config.if_contains("signingKey");
    if (key == nullptr || !key->is_string()) Unusable("signingKey is missing");
    auto bytes = Runtime::Base64::TryDecode(std::string_view(key->as_string()));
    // The size is checked after decoding: 32 bytes take 44 Base64 characters with padding.
    if (!bytes || bytes->size() < 32) Unusable("signingKey must be Base64 of at least 32 bytes");
    settings.SigningKey = std::move(*bytes);

    if (const auto* issuer = config.if_contains("issuer")) {
        if (!issuer->is_string()) Unusable("issuer must be text");
        settings.Issuer = std::string(issuer->as_string());
    }
    settings.AccessTokenLifetime =
        Seconds(config, "accessTokenSeconds", settings.AccessTokenLifetime);
    settings.RefreshTokenLifetime =
        Seconds(config, "refreshTokenSeconds", settings.RefreshTokenLifetime);
    return settings;
}

}  // namespace Velmora::DevServer
