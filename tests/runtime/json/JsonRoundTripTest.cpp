/*
 * Checks what the serializer writes, what it reads back and that the two agree, in web mode, in
 * plain mode and in web mode with nulls omitted. Two builders supply the sample data: GoldBadge
 * makes one filled badge, and FullProfile uses it inside a profile that fills its members with
 * awkward values. Some tests compare exact JSON text, so member order and number formatting count
 * as part of the expected result. Others go through boost::json values or test the camel-case rule
 * on its own.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "runtime/json/JsonSerializer.h"
#include "runtime/json/JsonTestTypes.h"

using namespace Velmora::Runtime;
using namespace Velmora::Runtime::JsonTest;

namespace {

const JsonOptions Web = JsonOptions::Web();
const JsonOptions Plain = JsonOptions::Plain();

// Changes a local copy, so the shared Web constant keeps writing nulls for the other tests.
JsonOptions WebOmittingNulls() {
    JsonOptions options = JsonOptions::Web();
    options.OmitNulls = true;
    return options;
}

// The values follow the declaration order of Badge's members. Expected text and the streak-7
// checks in several tests depend on them.
Badge GoldBadge() {
    return {"streak-7", Tier::Gold, DateTime(2024, 6, 1, 9, 30, 0, 0, DateTimeKind::Utc), 50, true};
}

// Values are picked to expose loss: non-ASCII text, quotes and control characters, 999
// milliseconds, the largest byte and a null inside a list.
Profile FullProfile() {
    Profile profile;
    profile.Id = 7;
    profile.DateCreated = DateTime(2023, 12, 31, 23, 59, 59, 999, DateTimeKind::Utc);
    profile.UserId = "u-答-😀";
    profile.HTMLContent = "<p>\"quoted\"\n\ttab</p>";
    profile.Badges = {GoldBadge(), Badge{}};
    profile.Counts = {{"Answers", 3}, {"citations", 9}};
    profile.Nickname = "נועה";
    profile.Payload = boost::json::parse(R"({"phase":"search","items":[1,2.5,{"x":null}]})");
    profile.Featured = std::make_shared<Badge>(GoldBadge());
    // An offset of -330 minutes is -05:30, which catches mistakes in both the sign and the minutes
    // part.
    profile.LockoutEnd = DateTimeOffset(DateTime(2024, 6, 1, 12, 0, 0), std::chrono::minutes(-330));
    profile.Score = 0.1;
    profile.Level = 255;
    // The magnitude is 2^53 + 1, the first whole number a double cannot hold, so passing through a
    // double would change it.
    profile.Big = -9'007'199'254'740'993;
    // The first element is the same object as Featured. JSON keeps no identity, so after reading
    // only the contents can be compared.
    profile.Shared = {profile.Featured, nullptr};
    return profile;
}

TEST(JsonRoundTripTest, WebModeWritesCamelCaseNullsEnumsAsNumbersAndIsoDates) {
    EXPECT_EQ(JsonSerializer::Serialize(GoldBadge(), Web),
              R"({"badgeKey":"streak-7","level":2,"dateEarned":"2024-06-01T09:30:00Z",)"
              R"("pointsAwarded":50,"isEarned":true})");
    EXPECT_EQ(JsonSerializer::Serialize(Badge{}, Web),
              R"({"badgeKey":"","level":0,"dateEarned":null,"pointsAwarded":0,"isEarned":false})");
}

TEST(JsonRoundTripTest, PlainModeWritesDeclaredNames) {
    EXPECT_EQ(JsonSerializer::Serialize(Badge{}, Plain),
              R"({"BadgeKey":"","Level":0,"DateEarned":null,"PointsAwarded":0,"IsEarned":false})");
}

// Nickname, payload, featured and lockoutEnd vanish because they are null. Empty strings, zeros
// and empty containers stay. Members of the base struct come first, and a default date is written
// without the Z that marks UTC.
TEST(JsonRoundTripTest, OmitNullsLeavesOutOnlyNullMembers) {
    Profile profile;
    profile.Payload = nullptr;
    const std::string json = JsonSerializer::Serialize(profile, WebOmittingNulls());
    EXPECT_EQ(json,
              R"({"id":0,"dateCreated":"0001-01-01T00:00:00","userId":"","htmlContent":"initial",)"
              R"("badges":[],"counts":{},"score":0,"level":0,"big":0,"shared":[]})");
}

TEST(JsonRoundTripTest, EveryMemberSurvivesARoundTripInBothModes) {
    const Profile original = FullProfile();
    for (const JsonOptions& options : {Web, Plain, WebOmittingNulls()}) {
        const std::string json = JsonSerializer::Serialize(original, options);
        const Profile back = JsonSerializer::Deserialize<Profile>(json, options);
        // Comparing the second text with the first covers the written members without an equality
        // operator on Profile. Something dropped while writing would be absent from both texts,
        // which is why single members are checked against the original below.
        EXPECT_EQ(JsonSerializer::Serialize(back, options), json);
        EXPECT_EQ(back.DateCreated.Kind(), DateTimeKind::Utc);
        EXPECT_EQ(back.DateCreated.Ticks(), original.DateCreated.Ticks());
        EXPECT_EQ(back.LockoutEnd->Offset(), std::chrono::minutes(-330));
        EXPECT_EQ(back.Payload, original.Payload);
        EXPECT_EQ(back.Level, 255);
        EXPECT_EQ(back.Big, original.Big);
        // ASSERT ends the test on a wrong size, before the indexing below could run past the end.
        ASSERT_EQ(back.Shared.size(), 2u);
        EXPECT_EQ(back.Shared[0]->BadgeKey, "streak-7");
        // Holds with nulls omitted too: that option drops null members, while a null array element
        // must stay to keep its position.
        EXPECT_EQ(back.Shared[1], nullptr);
    }
}

TEST(JsonRoundTripTest, WebModeReadsNamesWithoutRegardToCase) {
    const auto profile = JsonSerializer::Deserialize<Profile>(
        R"({"USERID":"a","HtmlContent":"b","badges":[{"BADGEKEY":"k","LEVEL":1}],"iD":4})", Web);
    EXPECT_EQ(profile.UserId, "a");
    EXPECT_EQ(profile.HTMLContent, "b");
    EXPECT_EQ(profile.Id, 4);
    ASSERT_EQ(profile.Badges.size(), 1u);
    EXPECT_EQ(profile.Badges[0].Level, Tier::Silver);

    // Plain mode matches names exactly, so userId counts as an unknown member and is skipped, and
    // UserId supplies the value.
    const auto plain =
        JsonSerializer::Deserialize<Profile>(R"({"userId":"a","UserId":"b"})", Plain);
    EXPECT_EQ(plain.UserId, "b");
    EXPECT_EQ(plain.HTMLContent, "initial");  // "htmlContent" is not its plain name
}

// AccessToken and ExpiresIn have fixed JSON names, so both modes write them alike. RefreshToken
// has none and follows the mode. When reading, web mode ignores case for a fixed name as well.
TEST(JsonRoundTripTest, NameOverridesApplyInEveryMode) {
    const TokenResponse token{"a.b.c", "r", 3600};
    EXPECT_EQ(JsonSerializer::Serialize(token, Web),
              R"({"access_token":"a.b.c","refreshToken":"r","expires_in":3600})");
    EXPECT_EQ(JsonSerializer::Serialize(token, Plain),
              R"({"access_token":"a.b.c","RefreshToken":"r","expires_in":3600})");
    const auto read =
        JsonSerializer::Deserialize<TokenResponse>(R"({"ACCESS_TOKEN":"x","expires_in":5})", Web);
    EXPECT_EQ(read.AccessToken, "x");
    EXPECT_EQ(read.ExpiresIn, 5);
}

// A null for the string or the list leaves the member as constructed, unlike a null for the
// integer id, which JsonErrorTest expects to fail. The unknown member is skipped along with
// everything nested in it.
TEST(JsonRoundTripTest, MissingUnknownAndNullMembersKeepInitialValues) {
    const auto profile = JsonSerializer::Deserialize<Profile>(
        R"({"unknown":{"deep":[1,2]},"htmlContent":null,"badges":null,"nickname":null,)"
        R"("featured":null,"payload":null})",
        Web);
    EXPECT_EQ(profile.HTMLContent, "initial");
    EXPECT_TRUE(profile.Badges.empty());
    EXPECT_FALSE(profile.Nickname);
    EXPECT_EQ(profile.Featured, nullptr);
    EXPECT_TRUE(profile.Payload.is_null());
}

// A struct has no way to represent null, so the read fails, while a shared_ptr or an optional
// becomes empty. Whitespace around the document is accepted.
TEST(JsonRoundTripTest, NullDocumentsFitOnlyNullableTargets) {
    EXPECT_THROW(JsonSerializer::Deserialize<Badge>("null", Web), JsonException);
    EXPECT_FALSE(JsonSerializer::TryDeserialize<Badge>("null", Web));
    EXPECT_EQ(JsonSerializer::Deserialize<std::shared_ptr<Badge>>(" null ", Web), nullptr);
    EXPECT_FALSE(JsonSerializer::Deserialize<std::optional<int>>("null", Web));
    EXPECT_EQ(JsonSerializer::Serialize(std::optional<int>(), Web), "null");
}

TEST(JsonRoundTripTest, ValuesConvertWithoutText) {
    const boost::json::value value = JsonSerializer::ToValue(FullProfile(), Web);
    EXPECT_EQ(value.at("badges").at(0).at("level"), 2);
    EXPECT_EQ(value.at("nickname"), "נועה");
    EXPECT_TRUE(value.at("shared").at(1).is_null());
    // Ties the two output paths together: the value built directly must equal the one parsed from
    // the serialized text.
    EXPECT_EQ(value, boost::json::parse(JsonSerializer::Serialize(FullProfile(), Web)));
    EXPECT_EQ(JsonSerializer::FromValue<Profile>(value, Web).Badges[0].BadgeKey, "streak-7");
}

TEST(JsonRoundTripTest, TopLevelContainersAndNumbers) {
    EXPECT_EQ(JsonSerializer::Serialize(std::vector<int>{1, 2, 3}, Web), "[1,2,3]");
    EXPECT_EQ(JsonSerializer::Serialize(std::vector<bool>{true, false}, Web), "[true,false]");
    EXPECT_EQ(JsonSerializer::Deserialize<std::vector<bool>>("[true,false]", Web),
              (std::vector<bool>{true, false}));
    // The uLong value is 2^64 - 1, beyond the signed 64-bit range, so it must not pass through a
    // signed integer. The float 0.5 is exact in binary, and the double 1.0 is written without a
    // fraction.
    Numbers numbers{1, -2, 3, 18'446'744'073'709'551'615u, 0.5f, 1.0};
    EXPECT_EQ(
        JsonSerializer::Serialize(numbers, Web),
        R"({"byte":1,"int":-2,"long":3,"uLong":18446744073709551615,"single":0.5,"double":1})");
    EXPECT_EQ(JsonSerializer::Serialize(0.1, Web), "0.1");
    // Numbers are written in short form, so 1e-1 becomes 0.1, while negative zero keeps its sign.
    EXPECT_EQ(JsonSerializer::Serialize(boost::json::parse("[2.5,1e-1,-0.0]"), Web),
              "[2.5,0.1,-0]");
    // On writing, the control character is escaped, and the byte 0xFF, which is not valid UTF-8,
    // becomes U+FFFD, encoded as EF BF BD. Reading such a byte is an error instead.
    EXPECT_EQ(JsonSerializer::Serialize(std::string("\x01\xFF ok"), Web),
              "\"\\u0001\xEF\xBF\xBD ok\"");
}

// A leading run of capitals is lowered, but its last letter stays when a lower-case letter
// follows: URLValue gives urlValue, where V starts the next word. A name that starts in lower case
// is left alone, and a digit ends the run, so X1Y gives x1Y.
TEST(JsonRoundTripTest, CamelCaseFollowsTheWebNamingRules) {
    const std::pair<const char*, const char*> cases[] = {
        {"UserId", "userId"},
        {"URLValue", "urlValue"},
        {"ID", "id"},
        {"IsRTL", "isRTL"},
        {"HTMLContent", "htmlContent"},
        {"A", "a"},
        {"ABC", "abc"},
        {"camelCase", "camelCase"},
        {"aBC", "aBC"},
        {"", ""},
        {"X1Y", "x1Y"},
    };
    for (const auto& [name, camel] : cases)
        EXPECT_EQ(JsonValueReader::CamelCase(name), camel) << name;
}

}  // namespace
