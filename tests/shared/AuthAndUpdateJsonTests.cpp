// Wire form of the authentication, update and push transfer objects: camel-case names in
// declaration order, every member written (nulls too), names read in any letter case.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/json/JsonSerializer.h"
#include "shared/models/auth/CreateAccountRequest.h"
#include "shared/models/auth/DeviceDetail.h"
#include "shared/models/auth/DomainLoginRequest.h"
#include "shared/models/auth/ImisLoginRequest.h"
#include "shared/models/auth/LoginRequest.h"
#include "shared/models/auth/LoginResponse.h"
#include "shared/models/auth/RefreshRequest.h"
#include "shared/models/auth/RevokeRequest.h"
#include "shared/models/auth/SettingToggleBody.h"
#include "shared/models/auth/UpdateChatSettingsRequest.h"
#include "shared/models/notifications/DeviceRegistrationResult.h"
#include "shared/models/notifications/DeviceStateResult.h"
#include "shared/models/notifications/RegisterDeviceRequest.h"
#include "shared/models/notifications/ToggleDeviceEnabledRequest.h"
#include "shared/models/notifications/UnregisterDeviceRequest.h"
#include "shared/services/DownloadProgress.h"
#include "shared/services/PushNotificationPayload.h"
#include "shared/services/UpdateCheckResult.h"
#include "shared/services/UpdateGamificationEnabledResponse.h"
#include "shared/services/UpdatePersonaPromptingEnabledResponse.h"

namespace {

using namespace Velmora::Shared::Models::Auth;
using namespace Velmora::Shared::Models::Notifications;
using namespace Velmora::Shared::Services;
using Velmora::Runtime::JsonOptions;
using Velmora::Runtime::JsonSerializer;

// Shared by the write tests in this file. The output has no spaces or line breaks, so it can be
// compared with an expected string character by character.
template <class T>
std::string Web(const T& value) {
    return JsonSerializer::Serialize(value, JsonOptions::Web());
}

// The type cannot be deduced from the text, so callers name it, as in
// ReadWeb<LoginResponse>(json).
template <class T>
T ReadWeb(std::string_view json) {
    return JsonSerializer::Deserialize<T>(json, JsonOptions::Web());
}

// Holds a callable and not a finished string, so the object is built and serialized inside the
// checking loop, where the trace already names the case.
struct WriteCase {
    const char* name;
    std::function<std::string()> write;
    std::string expected;
};

// Must be kept in step with SampleDeviceJson below: a value changed in one place makes the
// comparisons with the other fail.
DeviceDetail SampleDevice() {
    DeviceDetail detail;
    detail.Platform = "Linux";
    detail.Model = "ThinkPad";
    detail.Manufacturer = "Lenovo";
    detail.DeviceType = "Physical";
    detail.Idiom = "Desktop";
    detail.OSVersion = "Debian 12";
    detail.AppName = "Velmora";
    detail.AppVersion = "1.2.0";
    detail.AppBuild = "42";
    return detail;
}

// The adjacent literals are joined into one string at compile time, so no separator may be lost at
// a seam. OSVersion becomes osVersion: the leading run of capitals is lowered up to the one that
// starts the next word, not just the first letter.
constexpr const char* SampleDeviceJson =
    R"({"platform":"Linux","model":"ThinkPad","manufacturer":"Lenovo","deviceType":"Physical",)"
    R"("idiom":"Desktop","osVersion":"Debian 12","appName":"Velmora","appVersion":"1.2.0",)"
    R"("appBuild":"42"})";

TEST(AuthJsonTest, RequestsAreWrittenWithTheirNamesOrderAndNulls) {
    // Copied into a std::string because the expected texts below are put together with +, which
    // does not work between two plain character pointers.
    const std::string device = SampleDeviceJson;
    // Most rows serialize a freshly constructed object and so pin down the defaults as well as the
    // names. Text that has a default appears as "", optional members as null, and a new account
    // starts with the country United States.
    const WriteCase cases[] = {
        {"DeviceDetail", [] { return Web(SampleDevice()); }, device},
        {"LoginRequest",
         [] {
             LoginRequest request;
             request.Username = "ann";
             // The ampersand is written as it is, while the quotation mark has to be escaped with
             // a backslash to keep the JSON valid.
             request.Password = "p&ss\"word";
             request.AppType = "desktop";
             request.DeviceDetail = SampleDevice();
             return Web(request);
         },
         R"({"username":"ann","password":"p&ss\"word","appType":"desktop","deviceDetail":)" +
             device + R"(,"deviceIdentifier":""})"},
        {"new CreateAccountRequest", [] { return Web(CreateAccountRequest()); },
         R"({"firstName":"","lastName":"","credentials":null,"country":"United States",)"
         R"("email":"","password":"","confirmPassword":"","professionalCategoryCodes":[],)"
         R"("appType":null,"deviceDetail":null})"},
        {"DomainLoginRequest without names",
         [] {
             // The three name members are left unset and come out as null, whereas AppType, also
             // unset, comes out as an empty string.
             DomainLoginRequest request;
             request.Email = "a@b.org";
             request.DomainKey = "clinic";
             return Web(request);
         },
         R"({"email":"a@b.org","domainKey":"clinic","appType":"","deviceDetail":null,)"
         R"("firstName":null,"lastName":null,"fullName":null})"},
        {"ImisLoginRequest", [] { return Web(ImisLoginRequest()); },
         R"({"refreshToken":"","appType":"","deviceDetail":null,"deviceIdentifier":""})"},
        {"RefreshRequest", [] { return Web(RefreshRequest()); },
         R"({"refreshToken":"","userId":"","appType":"","deviceDetail":null,"deviceId":""})"},
        {"RevokeRequest", [] { return Web(RevokeRequest()); }, R"({"refreshToken":""})"},
        {"UpdateChatSettingsRequest", [] { return Web(UpdateChatSettingsRequest()); },
         R"({"preferredLanguage":null,"preferredFormat":null,"customFormatInstruction":null})"},
        {"SettingToggleBody", [] { return Web(SettingToggleBody(true)); }, R"({"enabled":true})"},
        {"LoginResponse", [] { return Web(LoginResponse()); },
         R"({"userId":"","accessToken":"","refreshToken":"","newBadges":null})"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole strings makes the member order part of the check, so moving a member,
        // adding one or leaving out a null fails here.
        EXPECT_EQ(c.write(), c.expected);
    }
}

TEST(AuthJsonTest, LoginResponseReadsAnyLetterCaseAndKeepsDefaultsForAbsentMembers) {
    // Four spellings of one member must all reach AccessToken. The text built for the first is
    // {"AccessToken":"jwt","Unknown":1}, whose second member has no counterpart and has to be
    // skipped without an error.
    for (const char* name : {"AccessToken", "accessToken", "ACCESSTOKEN", "accesstoken"}) {
        SCOPED_TRACE(name);
        const auto response =
            ReadWeb<LoginResponse>(std::string(R"({")") + name + R"(":"jwt","Unknown":1})");
        EXPECT_EQ(response.AccessToken, "jwt");
        EXPECT_EQ(response.UserId, "");
        // An absent list stays without a value, which is distinct from a list that is present but
        // empty.
        EXPECT_FALSE(response.NewBadges.has_value());
    }

    const auto full = ReadWeb<LoginResponse>(
        R"({"userId":"u1","refreshToken":"r","newBadges":[{"badgeKey":"first_login",)"
        R"("pointsAwarded":5,"leveledUp":true,"newLevel":2,"newLevelTitle":"Learner"}]})");
    EXPECT_EQ(full.UserId, "u1");
    EXPECT_EQ(full.AccessToken, "");
    // These two checks stop the test on failure, because the lines after them dereference the list
    // and take its first element.
    ASSERT_TRUE(full.NewBadges.has_value());
    ASSERT_EQ(full.NewBadges->size(), 1u);
    EXPECT_EQ(full.NewBadges->front().BadgeKey, "first_login");
    EXPECT_EQ(full.NewBadges->front().NewLevel, 2);
    // The badge in the text carries no name, so defaults also hold for objects nested in a list.
    EXPECT_EQ(full.NewBadges->front().Name, "");
}

TEST(AuthJsonTest, ReadBodiesRoundTrip) {
    LoginRequest request;
    request.DeviceDetail = SampleDevice();
    // Writes and reads with the same options, so what is tested is that the nested optional device
    // survives both directions.
    const auto read = ReadWeb<LoginRequest>(Web(request));
    ASSERT_TRUE(read.DeviceDetail.has_value());
    EXPECT_EQ(read.DeviceDetail->OSVersion, "Debian 12");

    // With a single member in the text, the others keep what the constructor gave them: the
    // default country, not an empty one, and an empty code list. The accented letter must come
    // through as the same UTF-8 bytes.
    CreateAccountRequest account = ReadWeb<CreateAccountRequest>(R"({"firstName":"Zoë"})");
    EXPECT_EQ(account.FirstName, "Zoë");
    EXPECT_EQ(account.Country, CreateAccountRequest::DefaultCountry);
    EXPECT_TRUE(account.ProfessionalCategoryCodes.empty());

    // One answer is given a Pascal-case name and the other an empty object, which covers a matched
    // and an absent token.
    EXPECT_EQ(ReadWeb<UpdateGamificationEnabledResponse>(R"({"AccessToken":"a"})").AccessToken,
              "a");
    EXPECT_EQ(ReadWeb<UpdatePersonaPromptingEnabledResponse>(R"({})").AccessToken, "");
}

TEST(UpdateJsonTest, RecordsAreWrittenWithTheirNamesOrderAndNulls) {
    // Apart from DownloadProgress, the rows show new objects. An unset time is written as
    // 0001-01-01T00:00:00 without a zone suffix, and an empty map as {} rather than null.
    const WriteCase cases[] = {
        {"UpdateCheckResult", [] { return Web(UpdateCheckResult()); },
         R"({"updateAvailable":false,"latestVersion":"","currentVersion":"","downloadUrl":"",)"
         R"("releaseNotes":"","isMandatory":false,"minSupportedVersion":""})"},
        {"DownloadProgress",
         [] {
             DownloadProgress progress;
             // Enumerations are written as numbers, so this state appears as 5. Reordering the
             // enumerators would change the wire form.
             progress.State = DownloadState::OpeningBrowser;
             // Five billion is above 4,294,967,295, the largest unsigned 32-bit value, so the byte
             // count must be kept in 64 bits to be written whole.
             progress.BytesDownloaded = 5'000'000'000;
             return Web(progress);
         },
         R"({"state":5,"percentComplete":0,"bytesDownloaded":5000000000,"totalBytes":null,)"
         R"("errorMessage":null,"filePath":null})"},
        {"PushNotificationPayload", [] { return Web(PushNotificationPayload()); },
         R"({"title":"","body":"","type":null,"deepLink":null,"badgeKey":null,"resourceId":null,)"
         R"("data":{}})"},
        {"RegisterDeviceRequest", [] { return Web(RegisterDeviceRequest()); },
         R"({"fcmToken":"","platform":"","appVersion":null,"deviceModel":null,"installId":null,)"
         R"("timezone":null,"locale":null})"},
        {"UnregisterDeviceRequest", [] { return Web(UnregisterDeviceRequest()); },
         R"({"fcmToken":null})"},
        {"ToggleDeviceEnabledRequest", [] { return Web(ToggleDeviceEnabledRequest()); },
         R"({"fcmToken":"","enabled":false})"},
        {"DeviceRegistrationResult", [] { return Web(DeviceRegistrationResult()); },
         R"({"success":false,"lastSeenUtc":"0001-01-01T00:00:00","isActive":false})"},
        {"DeviceStateResult", [] { return Web(DeviceStateResult()); },
         R"({"registered":false,"isActive":false,"isEnabled":false})"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.expected);
    }
}

TEST(UpdateJsonTest, AnswersKeepTheirDefaultsForAbsentMembers) {
    // Mixes three spellings in one text: Pascal case, all lower case and camel case.
    const auto result = ReadWeb<UpdateCheckResult>(
        R"({"UpdateAvailable":true,"latestversion":"2.0.0","isMandatory":true})");
    EXPECT_TRUE(result.UpdateAvailable);
    EXPECT_EQ(result.LatestVersion, "2.0.0");
    EXPECT_EQ(result.DownloadUrl, "");
    EXPECT_TRUE(result.IsMandatory);

    const auto progress = ReadWeb<DownloadProgress>(R"({"state":1,"bytesDownloaded":10})");
    // Numbers are mapped back to enumerators when reading, here 1 to Downloading.
    EXPECT_EQ(progress.State, DownloadState::Downloading);
    EXPECT_FALSE(progress.TotalBytes.has_value());

    PushNotificationPayload payload;
    payload.Data["screen"] = "badges";
    // Sends one map entry through both directions. If the entry were lost, at would throw and the
    // test would fail instead of comparing with a default.
    EXPECT_EQ(ReadWeb<PushNotificationPayload>(Web(payload)).Data.at("screen"), "badges");

    const auto registration = ReadWeb<DeviceRegistrationResult>(
        R"({"success":true,"lastSeenUtc":"2026-03-01T10:00:00Z"})");
    EXPECT_TRUE(registration.Success);
    // The time is given with a Z suffix, unlike the default written above, and must still be
    // parsed.
    EXPECT_EQ(registration.LastSeenUtc.Year(), 2026);
}

}  // namespace
