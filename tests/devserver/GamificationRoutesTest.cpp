// The dev server's badge, profile and community routes, as the progress page and the
// contribution dialogs use them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json/parse.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devserver/DevServer.h"

namespace Velmora::DevServer {
namespace {

// Every test starts its own server, so the member begins without contributions or visits and the
// totals below can be exact.
class GamificationRoutesTest : public ::testing::Test {
protected:
    GamificationRoutesTest() {
        DevServerOptions options;
        options.Port = 0;
        const char* source = std::getenv("VELMORA_SOURCE_DIR");
        options.DataFolder = std::filesystem::path(source ? source : VELMORA_SOURCE_DIR_DEFAULT) /
                             "tools/devserver/data";
        options.TestControl = true;
        server_ = std::make_unique<DevServer>(options);
        port_ = server_->Start();
        // The session route is called without a token, as this is where the token comes from.
        httplib::Client control("127.0.0.1", port_);
        auto session =
            control.Post("/test-control/session", R"({"userName":"member"})", "application/json");
        token_ = std::string(boost::json::parse(session->body).at("accessToken").as_string());
    }

    // Takes a path relative to /api/v1/ and sends anything but GET as a POST. An empty body comes
    // back as JSON null, so a 204 needs no special handling by the caller, and a test can't tell
    // it from a body holding the word null.
    boost::json::value Call(const std::string& method, const std::string& path,
                            const std::string& body = {}, int expected = 200) {
        httplib::Client client("127.0.0.1", port_);
        const httplib::Headers headers{{"Authorization", "Bearer " + token_}};
        auto result = method == "GET"
                          ? client.Get("/api/v1/" + path, headers)
                          : client.Post("/api/v1/" + path, headers, body, "application/json");
        EXPECT_TRUE(result);
        EXPECT_EQ(result->status, expected) << path;
        return result->body.empty() ? boost::json::value() : boost::json::parse(result->body);
    }

    std::unique_ptr<DevServer> server_;
    int port_ = 0;
    std::string token_;
};

TEST_F(GamificationRoutesTest, AFirstContributionAndAFirstVisitEachEarnABadgeOnce) {
    const auto first = Call("POST", "community/use-case", R"({"title":"t","body":"b"})");
    EXPECT_EQ(first.at("newBadges").as_array().size(), 1u);
    // A null title is accepted, and the contribution gets a higher id than the first but no badge.
    // It goes to another route than the first, so the badge is for the first contribution of
    // either kind, not one for each.
    const auto second = Call("POST", "community/feedback", R"({"title":null,"body":"b"})");
    EXPECT_TRUE(second.at("newBadges").as_array().empty());
    EXPECT_GT(second.at("contributionId").as_int64(), first.at("contributionId").as_int64());
    // The body is valid JSON but an array instead of an object, so it is refused with 400.
    Call("POST", "community/suggest-resource", "[1]", 400);

    EXPECT_EQ(Call("POST", "gamification/visit-progress-page").at("badgeKey"), "progress-explorer");
    // The second visit gives null instead of the badge, which tells the page that there is nothing
    // new to celebrate.
    EXPECT_TRUE(Call("POST", "gamification/visit-progress-page").is_null());
    // Called once both badges are already held; the totals below show that it does not award them
    // again.
    Call("POST", "gamification/retroactive", "", 204);

    const auto profile = Call("GET", "gamification/profile");
    // One badge came from the first contribution and one from the first visit. Together with the
    // points for what was done, the total must be exactly 35, so a change to the server's scoring
    // has to be matched here.
    EXPECT_EQ(profile.at("totalBadgesEarned"), 2);
    EXPECT_EQ(profile.at("totalPoints"), 35);
    std::size_t earned = 0;
    const auto badges = Call("GET", "gamification/badges");
    for (const auto& badge : badges.as_array()) {
        // Counts by the flag and not by the length of the list, so badges not yet earned may be
        // listed too. The count must agree with the profile's total of 2.
        earned += badge.at("isEarned").as_bool() ? 1 : 0;
    }
    EXPECT_EQ(earned, 2u);
}

}  // namespace
}  // namespace Velmora::DevServer
