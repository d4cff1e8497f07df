/*
 * Declares the plain structs that the JSON tests write and read. Each struct is followed by a
 * BOOST_DESCRIBE_STRUCT line that makes its bases and members visible to generic code, and the
 * texts expected in the round-trip tests follow the order listed there. Profile combines
 * inheritance, containers, optionals, shared pointers and raw JSON, Numbers covers numeric widths,
 * and TokenResponse has fixed JSON names.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

#include "runtime/json/JsonName.h"
#include "runtime/text/DateTime.h"
#include "runtime/text/DateTimeOffset.h"

namespace Velmora::Runtime::JsonTest {

// Enums are written as numbers, so these explicit values are part of the expected JSON.
enum class Tier { Bronze = 0, Silver = 1, Gold = 2 };

struct Badge {
    std::string BadgeKey;
    Tier Level = Tier::Bronze;
    std::optional<DateTime> DateEarned;
    int PointsAwarded = 0;
    bool IsEarned = false;
};
BOOST_DESCRIBE_STRUCT(Badge, (), (BadgeKey, Level, DateEarned, PointsAwarded, IsEarned))

struct Entity {
    std::int32_t Id = 0;
    DateTime DateCreated;
};
BOOST_DESCRIBE_STRUCT(Entity, (), (Id, DateCreated))

struct Profile : Entity {
    std::string UserId;
    // A non-empty start value lets a test tell an untouched member from one overwritten with an
    // empty string.
    std::string HTMLContent = "initial";
    std::vector<Badge> Badges;
    std::map<std::string, int> Counts;
    std::optional<std::string> Nickname;
    boost::json::value Payload;
    std::shared_ptr<Badge> Featured;
    std::optional<DateTimeOffset> LockoutEnd;
    double Score = 0;
    // std::uint8_t is usually an unsigned char, so this member also shows that it is handled as a
    // number and not as a character.
    std::uint8_t Level = 0;
    std::int64_t Big = 0;
    std::vector<std::shared_ptr<Badge>> Shared;
};
// Entity must be listed as a base for its Id and DateCreated to be found through Profile.
BOOST_DESCRIBE_STRUCT(Profile, (Entity),
                      (UserId, HTMLContent, Badges, Counts, Nickname, Payload, Featured, LockoutEnd,
                       Score, Level, Big, Shared))

struct TokenResponse {
    std::string AccessToken;
    std::string RefreshToken;
    int ExpiresIn = 0;
};
BOOST_DESCRIBE_STRUCT(TokenResponse, (), (AccessToken, RefreshToken, ExpiresIn))

struct Numbers {
    std::uint8_t Byte = 0;
    std::int32_t Int = 0;
    std::int64_t Long = 0;
    std::uint64_t ULong = 0;
    float Single = 0;
    double Double = 0;
};
BOOST_DESCRIBE_STRUCT(Numbers, (), (Byte, Int, Long, ULong, Single, Double))

}  // namespace Velmora::Runtime::JsonTest

// The specialization must be declared before anything uses JsonName for TokenResponse. Each pair
// holds the C++ member name and then its JSON name.
template <>
struct Velmora::Runtime::JsonName<Velmora::Runtime::JsonTest::TokenResponse> {
    static constexpr JsonNameOverride Overrides[] = {{"AccessToken", "access_token"},
                                                     {"ExpiresIn", "expires_in"}};
};
