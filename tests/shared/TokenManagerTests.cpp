/*
 * Exercises TokenManager on tokens built in memory: reading the claims, looking up one of them and
 * judging expiry. A token is a header, a payload and a signature joined by dots, the first two as
 * Base64url of JSON. The tests draw the line between a token that cannot be read, which throws
 * MalformedTokenException, and one that is empty or has no exp, which counts as expired. Most
 * expiry checks pass in their own time, so they do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "runtime/text/Base64.h"
#include "shared/services/MalformedTokenException.h"
#include "shared/services/TokenManager.h"

namespace {

using Velmora::Runtime::Base64;
using Velmora::Shared::Services::MalformedTokenException;
using Velmora::Shared::Services::TokenManager;
using namespace std::chrono_literals;

constexpr std::string_view Header = R"({"alg":"HS256","typ":"JWT"})";

// The signature is appended as given, without encoding, so a test can pass an empty one or text
// that is not Base64url.
std::string MakeToken(std::string_view payload, std::string_view signature = "c2lnbmF0dXJl",
                      std::string_view header = Header) {
    return Base64::UrlEncode(header) + "." + Base64::UrlEncode(payload) + "." +
           std::string(signature);
}

TEST(TokenManagerTest, ClaimsAreTheJsonTextsOfThePayloadMembers) {
    const std::string token = MakeToken(
        R"({"sub":"user-1","given_name":"Zoë","roles":["reader","editor"],"n":42,"big":18446744073709551615,)"
        R"("flag":true,"off":false,"none":null,"ratio":1.5,"obj":{"k":[1,"x"]}})");
    const TokenManager::ClaimMap claims = TokenManager().GetClaimsFromToken(token);
    // Strings lose their quotes, null becomes empty text, and numbers, booleans and objects keep
    // their JSON text. An array leaves its last element: ["reader","editor"] gives "editor". The
    // value of "big" is 2^64 - 1, which a signed 64-bit integer or a double would not keep
    // exactly.
    const TokenManager::ClaimMap expected = {
        {"sub", "user-1"},
        {"given_name", "Zoë"},
        {"roles", "editor"},
        {"n", "42"},
        {"big", "18446744073709551615"},
        {"flag", "true"},
        {"off", "false"},
        {"none", ""},
        {"ratio", "1.5"},
        {"obj", R"({"k":[1,"x"]})"},
    };
    EXPECT_EQ(claims, expected);
}

TEST(TokenManagerTest, GetEntitlementFindsExactTypesAndLaterValuesWin) {
    const std::string token = MakeToken(R"({"email":"a@b.org","tier":"first","tier":"second"})");
    const TokenManager reader;
    EXPECT_EQ(reader.GetEntitlement(token, "email"), "a@b.org");
    EXPECT_EQ(reader.GetEntitlement(token, "tier"), "second");
    // Claim names are case-sensitive, and a missing claim gives empty text, not an exception.
    EXPECT_EQ(reader.GetEntitlement(token, "Email"), "");
    EXPECT_EQ(reader.GetEntitlement(token, "missing"), "");
}

TEST(TokenManagerTest, TheSignatureIsNeitherRequiredNorChecked) {
    const TokenManager reader;
    for (std::string_view signature : {"", "bm90LWEtc2lnbmF0dXJl", "***"}) {
        SCOPED_TRACE(signature);
        EXPECT_EQ(reader.GetEntitlement(MakeToken(R"({"sub":"x"})", signature), "sub"), "x");
    }
}

TEST(TokenManagerTest, UnreadableTokensThrowInsteadOfCountingAsExpired) {
    const std::string payload = Base64::UrlEncode(std::string_view(R"({"exp":99999999999})"));
    const std::string header = Base64::UrlEncode(Header);
    // The shared payload is valid and expires far in the future, so the cases that use it can fail
    // just for the number of parts or the header. In the last two the JSON is sound but exp cannot
    // be read as a number.
    const std::string cases[] = {
        "abc",
        header + "." + payload,                 // two parts
        header + "." + payload + ".sig.extra",  // four parts
        header + ".@@@." + "sig",               // payload not Base64url
        header + "." + Base64::UrlEncode(std::string_view("not json")) + ".sig",
        header + "." + Base64::UrlEncode(std::string_view("[1,2]")) + ".sig",  // not an object
        Base64::UrlEncode(std::string_view("{")) + "." + payload + ".sig",     // header not JSON
        MakeToken(R"({"exp":"tomorrow"})"),
        MakeToken(R"({"exp":[1]})"),
    };
    const TokenManager reader;
    for (const std::string& token : cases) {
        SCOPED_TRACE(token);
        EXPECT_THROW(reader.IsTokenExpired(token), MalformedTokenException);
    }
    EXPECT_THROW(reader.GetClaimsFromToken("a.b"), MalformedTokenException);
    // An empty text throws here, although IsTokenExpired answers true for it.
    EXPECT_THROW(reader.GetEntitlement("", "sub"), MalformedTokenException);
}

// The reader allows the JSON codec's nesting depth, no less and no more.
TEST(TokenManagerTest, PayloadsAreReadToTheCodecsNestingDepth) {
    // nested(3) gives "[[[]]]". The payload object around it adds one more level, so the test
    // reads 41 levels and refuses 71.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const TokenManager reader;
    const auto claims = reader.GetClaimsFromToken(
        MakeToken(R"({"sub":"1001","scopes":)" + nested(40) + R"(,"exp":99999999999})"));
    EXPECT_EQ(claims.at("sub"), "1001");
    EXPECT_THROW(reader.GetClaimsFromToken(MakeToken(R"({"scopes":)" + nested(70) + "}")),
                 MalformedTokenException);
}

TEST(TokenManagerTest, ExpiryIsStrictlyEarlierThanNow) {
    using Clock = TokenManager::Clock;
    const Clock::time_point now{std::chrono::seconds(1'700'000'000)};
    struct Case {
        const char* name;
        std::string token;
        Clock::time_point now;
        bool expired;
    };
    // With now at 1'700'000'000 seconds, an exp of the same second is still good and one
    // millisecond later it is not. Values too large for the clock, such as 1e30, must count as far
    // future and not wrap round into the past.
    const Case cases[] = {
        {"empty text", "", now, true},
        {"no exp", MakeToken(R"({"sub":"x"})"), now, true},
        {"a second ago", MakeToken(R"({"exp":1699999999})"), now, true},
        {"exactly now", MakeToken(R"({"exp":1700000000})"), now, false},
        {"a moment after its second", MakeToken(R"({"exp":1700000000})"), now + 1ms, true},
        {"in a second", MakeToken(R"({"exp":1700000001})"), now, false},
        {"as a string", MakeToken(R"({"exp":"1700000001"})"), now, false},
        {"as a fraction", MakeToken(R"({"exp":1700000000.9})"), now, false},
        {"far future", MakeToken(R"({"exp":1e30})"), now, false},
        {"beyond 64 bits", MakeToken(R"({"exp":18446744073709551615})"), now, false},
        {"before 1970", MakeToken(R"({"exp":-5})"), now, true},
    };
    const TokenManager reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reader.IsTokenExpired(c.token, c.now), c.expired);
    }
    // No time is passed here, so the two values lie far to either side of the present: one second
    // after the start of 1970 and the year 3000.
    EXPECT_TRUE(reader.IsTokenExpired(MakeToken(R"({"exp":1})")));
    EXPECT_FALSE(reader.IsTokenExpired(MakeToken(R"({"exp":32503680000})")));
}

}  // namespace
