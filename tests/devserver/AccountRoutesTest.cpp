// The dev server's agreement, announcement and account-deletion routes, as the member's pages
// use them.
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

// The environment variable takes precedence; the path fixed at build time applies only when it is
// not set.
std::filesystem::path SourceDir() {
    const char* fromTestRunner = std::getenv("VELMORA_SOURCE_DIR");
    return fromTestRunner != nullptr ? fromTestRunner : VELMORA_SOURCE_DIR_DEFAULT;
}

class AccountRoutesTest : public ::testing::Test {
protected:
    // Starts a separate server for each test. Port 0 lets the system pick a free port, so the
    // actual number is known only from the return value of Start.
    AccountRoutesTest() {
        DevServerOptions options;
        options.Port = 0;
        // TokenOf relies on the test-control session route, which this option is there to enable.
        options.TestControl = true;
        options.DataFolder = SourceDir() / "tools/devserver/data";
        server_ = std::make_unique<DevServer>(options);
        port_ = server_->Start();
    }

    // Obtains an access token from a user name alone, with no password, by opening a session
    // through the test-control route.
    std::string TokenOf(const std::string& userName) const {
        auto result = Client().Post("/test-control/session", R"({"userName":")" + userName + "\"}",
                                    "application/json");
        EXPECT_TRUE(result && result->status == 200);
        return std::string(boost::json::parse(result->body).at("accessToken").as_string());
    }

    // An empty token sends no Authorization header, which is how the tests provoke a 401. Any
    // method other than GET goes out as a POST with an empty body. The result is empty when no
    // response arrived, so check it before reading the status.
    httplib::Result Send(const std::string& method, const std::string& path,
                         const std::string& token) const {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto client = Client();
        if (method == "GET") return client.Get(path, headers);
        return client.Post(path, headers, "", "application/json");
    }

private:
    // Creates a new client for each request, so calls share no connection state and the helpers
    // can stay const.
    httplib::Client Client() const { return httplib::Client("127.0.0.1", port_); }

    std::unique_ptr<DevServer> server_;
    int port_ = 0;
};

TEST_F(AccountRoutesTest, AcceptingTheRequiredAgreementRecordsItsDate) {
    const auto token = TokenOf("newmember");
    auto required = Send("GET", "/api/v1/agreement/required", token);
    ASSERT_TRUE(required);
    ASSERT_EQ(required->status, 200);
    const auto agreement = boost::json::parse(required->body);
    EXPECT_TRUE(agreement.at("dateAgreed").is_null());
    EXPECT_NE(required->body.find("<script>"), std::string::npos) << "the sample is hostile";

    // An unknown id is tried before the real one and must give 404. Accepting 7 then turns
    // dateAgreed from null into a string, which is read back through a fresh request.
    EXPECT_EQ(Send("POST", "/api/v1/agreement/accept/999", token)->status, 404);
    EXPECT_EQ(Send("POST", "/api/v1/agreement/accept/7", token)->status, 200);
    const auto after = boost::json::parse(Send("GET", "/api/v1/agreement/required", token)->body);
    EXPECT_TRUE(after.at("dateAgreed").is_string());
    EXPECT_EQ(Send("GET", "/api/v1/agreement/required", "")->status, 401);
}

TEST_F(AccountRoutesTest, AnnouncementsAndDeletionAnswerTheMember) {
    const auto token = TokenOf("member");
    auto latest = Send("GET", "/api/v1/announcements/latest", token);
    ASSERT_TRUE(latest);
    EXPECT_EQ(boost::json::parse(latest->body).as_array().size(), 2u);
    EXPECT_EQ(Send("POST", "/api/v1/announcements/mark-all-read", token)->status, 200);
    EXPECT_EQ(Send("POST", "/api/v1/auth/request-account-deletion", token)->status, 200);
    // The same route refuses a caller without a token, even right after the member's own request
    // succeeded.
    EXPECT_EQ(Send("POST", "/api/v1/auth/request-account-deletion", "")->status, 401);
}

}  // namespace
}  // namespace Velmora::DevServer
