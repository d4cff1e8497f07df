// The dev server's chat settings and download-click routes, as the language selector and the
// navigation menu use them.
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

// Prefers the runner's environment variable and falls back to the path set at build time, so the
// tests also run when started by hand.
std::filesystem::path SourceDir() {
    const char* fromTestRunner = std::getenv("VELMORA_SOURCE_DIR");
    return fromTestRunner != nullptr ? fromTestRunner : VELMORA_SOURCE_DIR_DEFAULT;
}

// Each test has its own server, since the test framework builds a new fixture object for every
// test. Stored settings therefore never reach another test and no reset is needed.
class ChatSettingsRoutesTest : public ::testing::Test {
protected:
    ChatSettingsRoutesTest() {
        DevServerOptions options;
        options.Port = 0;
        options.TestControl = true;
        options.DataFolder = SourceDir() / "tools/devserver/data";
        server_ = std::make_unique<DevServer>(options);
        // Option port 0 lets the system choose a free port; the one Start returns is what the
        // clients must use.
        port_ = server_->Start();
    }

    httplib::Client Client() const { return httplib::Client("127.0.0.1", port_); }

    // The access token of a new session of `userName`.
    std::string TokenOf(const std::string& userName) const {
        // The name is pasted into the JSON as it is, so it must not hold quotes or backslashes.
        auto result = Client().Post("/test-control/session", R"({"userName":")" + userName + "\"}",
                                    "application/json");
        EXPECT_TRUE(result && result->status == 200);
        return std::string(boost::json::parse(result->body).at("accessToken").as_string());
    }

    // An empty token sends no Authorization header at all, which is how the tests act as someone
    // not signed in. Any method other than GET is sent as a POST with a JSON body.
    httplib::Result Send(const std::string& method, const std::string& path,
                         const std::string& token, const std::string& body = {}) const {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto client = Client();
        if (method == "GET") return client.Get(path, headers);
        return client.Post(path, headers, body, "application/json");
    }

    // Turns a JSON null into the text "null", so that a language never chosen can be compared like
    // the others.
    static std::string LanguageOf(const httplib::Result& result) {
        const auto settings = boost::json::parse(result->body);
        const auto& language = settings.at("preferredLanguage");
        return language.is_null() ? "null" : std::string(language.as_string());
    }

private:
    std::unique_ptr<DevServer> server_;
    int port_ = 0;
};

TEST_F(ChatSettingsRoutesTest, KeepsEachMembersPreferredLanguage) {
    const auto member = TokenOf("member");
    EXPECT_EQ(LanguageOf(Send("GET", "/api/v1/chat/settings", member)), "null");
    auto updated =
        Send("POST", "/api/v1/chat/settings/update", member, R"({"preferredLanguage":"ar"})");
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->status, 200);
    // This update leaves out the language, and the next check still finds "ar": a field that is
    // absent keeps its stored value instead of being cleared.
    Send("POST", "/api/v1/chat/settings/update", member, R"({"preferredFormat":"brief"})");
    EXPECT_EQ(LanguageOf(Send("GET", "/api/v1/chat/settings", member)), "ar");
    // A second user on the same server still has no language, so the setting belongs to the user
    // and not to the server.
    EXPECT_EQ(LanguageOf(Send("GET", "/api/v1/chat/settings", TokenOf("newmember"))), "null");
}

TEST_F(ChatSettingsRoutesTest, AcceptsDownloadClicksAndRefusesAnyoneNotSignedIn) {
    const auto member = TokenOf("member");
    EXPECT_EQ(Send("POST", "/api/v1/analytics/download-click", member, R"({"platform":"windows"})")
                  ->status,
              204);
    // An empty JSON object is sent with each request, and the answer must be 401, so the missing
    // sign-in is what gets reported.
    for (const auto* path : {"/api/v1/chat/settings/update", "/api/v1/analytics/download-click"})
        EXPECT_EQ(Send("POST", path, "", "{}")->status, 401) << path;
    EXPECT_EQ(Send("GET", "/api/v1/chat/settings", "")->status, 401);
}

}  // namespace
}  // namespace Velmora::DevServer
