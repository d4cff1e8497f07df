/*
 * Checks what the dev server lets through before and around its routes: the Origin and Host
 * headers, preflight requests, content types, body size and the time a login takes. The server
 * tests share one server on a free port with the other options at their defaults, and several of
 * them run a table of header values and expected statuses against it. Nothing resets that server
 * between tests, so an account made in one stays for the rest. Two further suites start no server:
 * one parses command lines, the other reads sample files from a temporary folder.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "devserver/DevServer.h"
#include "devserver/SampleData.h"
#include "host/linux/AppAddresses.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"

namespace Velmora::DevServer {
namespace {

// Taken from the app's own constant, so the tests follow if the app's origin changes.
const std::string kAppOrigin(Host::Linux::AppAddresses::Origin);

class DevServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DevServerOptions options;
        options.Port = 0;
        server_ = new DevServer(options);
        port_ = server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    httplib::Client Client() const { return httplib::Client("127.0.0.1", port_); }

    static inline DevServer* server_ = nullptr;
    static inline int port_ = 0;
};

TEST_F(DevServerTest, HealthAnswersOk) {
    auto result = Client().Get("/health");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, R"({"status":"ok"})");
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
}

TEST_F(DevServerTest, AllowsOnlyTheAppOriginOnAnswers) {
    // An empty Origin means the header is not sent. An empty AllowOrigin means the answer must not
    // name an origin, as reading an absent header gives an empty string.
    struct Case {
        std::string Path;
        std::string Origin;
        int Status;
        std::string AllowOrigin;
    };
    const Case cases[] = {
        {"/health", kAppOrigin, 200, kAppOrigin},
        // A page of another origin is refused before any route runs.
        {"/health", "http://evil.example", 403, ""},
        {"/health", "null", 403, ""},
        {"/health", "", 200, ""},
        // An error answer still carries the header, so the page can read its status.
        {"/no-such-route", kAppOrigin, 404, kAppOrigin},
    };
    for (const auto& c : cases) {
        httplib::Headers headers;
        if (!c.Origin.empty()) headers.emplace("Origin", c.Origin);
        auto result = Client().Get(c.Path.c_str(), headers);
        ASSERT_TRUE(result) << c.Path;
        EXPECT_EQ(result->status, c.Status) << c.Path << " from " << c.Origin;
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), c.AllowOrigin)
            << c.Path << " from " << c.Origin;
    }
}

TEST_F(DevServerTest, AnswersPreflightForTheAppOriginOnly) {
    // Asks what a browser asks before it sends a cross-origin POST with a token and a JSON body.
    // If this is refused, the browser never sends the real request.
    auto preflight = [this](const std::string& origin) {
        httplib::Headers headers{{"Origin", origin},
                                 {"Access-Control-Request-Method", "POST"},
                                 {"Access-Control-Request-Headers", "authorization,content-type"}};
        return Client().Options("/api/anything", headers);
    };
    auto allowed = preflight(kAppOrigin);
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 204);
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), kAppOrigin);
    EXPECT_NE(allowed->get_header_value("Access-Control-Allow-Methods").find("POST"),
              std::string::npos);
    EXPECT_NE(allowed->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
              std::string::npos);

    auto refused = preflight("http://evil.example");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin"));
}

// Takes the base path from the builder in the app's shared code with a default configuration. The
// route is appended as it stands, so give it without a leading slash; the base path has to bring
// the one between them.
std::string ApiPath(std::string_view route) {
    return "/" +
           Shared::Services::ApiUrlBuilder(Shared::Models::Configuration::ApiConfiguration{})
               .ApiBasePath() +
           std::string(route);
}

TEST_F(DevServerTest, AnswersOnlyForLoopbackNames) {
    const std::string port = std::to_string(port_);
    const std::pair<std::string, int> cases[] = {
        {"127.0.0.1:" + port, 200},
        {"127.0.0.1", 200},
        {"localhost:" + port, 200},
        {"LocalHost", 200},
        {"[::1]:" + port, 200},
        {"evil.example:" + port, 421},
        {"evil.example", 421},
        {"127.0.0.1.evil.example", 421},
        {"localhost.evil.example:" + port, 421},
        {"127.0.0.1:" + port + "@evil.example", 421},
        {"127.0.0.2", 421},
        {"", 421},
    };
    for (const auto& [host, status] : cases) {
        auto result = Client().Get("/health", {{"Host", host}});
        ASSERT_TRUE(result) << host;
        EXPECT_EQ(result->status, status) << "Host: " << host;
    }
}

TEST_F(DevServerTest, ReadsJsonOnlyWhenItIsLabelledJson) {
    const std::string login = ApiPath("auth/login");
    // The password is wrong on purpose: 401 shows that the body was read and the login checked,
    // while 415 means the request was stopped by its content type.
    const std::string body = R"({"username":"member","password":"wrong password"})";
    const std::pair<std::string, int> cases[] = {
        {"application/json", 401},          {"application/json; charset=utf-8", 401},
        {"Application/JSON", 401},          {"text/plain", 415},
        {"text/plain; charset=utf-8", 415}, {"application/x-www-form-urlencoded", 415},
        {"application/jsonx", 415},
    };
    for (const auto& [type, status] : cases) {
        auto result = Client().Post(login, body, type);
        ASSERT_TRUE(result) << type;
        EXPECT_EQ(result->status, status) << type;
    }

    // What a cross-site form could send does not create an account.
    const std::string account = ApiPath("auth/create-account");
    const std::string newMember =
        R"({"email":"text-plain@example.org","password":"long enough 1","confirmPassword":"long enough 1",)"
        R"("firstName":"Text","lastName":"Plain"})";
    auto asText = Client().Post(account, newMember, "text/plain");
    ASSERT_TRUE(asText);
    EXPECT_EQ(asText->status, 415);
    // The same request labelled as JSON serves as the probe: it can only succeed if the text/plain
    // one left no account behind.
    auto asJson = Client().Post(account, newMember, "application/json");
    ASSERT_TRUE(asJson);
    EXPECT_EQ(asJson->status, 200) << "the text/plain request created the account";
}

TEST_F(DevServerTest, RefusesLargeBodiesWithoutReadingThem) {
    // 2 * 1024 * 1024 is 2,097,152 bytes, so the server's limit for a body has to lie below 2 MiB.
    const std::string large(2 * 1024 * 1024, ' ');
    auto result = Client().Post(ApiPath("auth/login"), large, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
}

// An unknown name takes as long as a wrong password: both check a password hash.
TEST_F(DevServerTest, TimingDoesNotTellWhichNamesExist) {
    // Keeps the shortest of three tries, because other work on the machine can only make a request
    // slower.
    auto fastest = [this](const std::string& body) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            auto result = Client().Post(ApiPath("auth/login"), body, "application/json");
            best = std::min(best, std::chrono::steady_clock::now() - start);
            EXPECT_TRUE(result && result->status == 401);
        }
        return best;
    };
    const auto known = fastest(R"({"username":"member","password":"wrong password"})");
    const auto unknown = fastest(R"({"username":"nobody-here","password":"wrong password"})");
    // The factor of 3 leaves room for noise: if a known name takes 90 ms, an unknown one must take
    // more than 30 ms. An answer that skipped the hash would come far sooner. The other direction
    // is not checked.
    EXPECT_GT(unknown * 3, known) << "known " << known.count() << " unknown " << unknown.count();
}

TEST(DevServerOptionsTest, ParsesTheCommandLine) {
    auto options = DevServerOptions::Parse({"--port", "6001", "--data", "/tmp/d", "--host", "::1"});
    EXPECT_EQ(options.Port, 6001);
    EXPECT_EQ(options.DataFolder, "/tmp/d");
    EXPECT_EQ(options.Host, "::1");

    // Covers a missing value, text, a port above 65535, a negative port, digits followed by a
    // letter, an unknown option, and hosts that are not loopback addresses.
    const std::vector<std::vector<std::string>> bad = {
        {"--port"},        {"--port", "x"}, {"--port", "70000"},   {"--port", "-1"},
        {"--port", "80a"}, {"--verbose"},   {"--host", "0.0.0.0"}, {"--host", "192.168.1.2"},
    };
    for (const auto& args : bad) {
        EXPECT_THROW(DevServerOptions::Parse(args), std::invalid_argument) << args[0];
    }
}

TEST(SampleDataTest, ReadsOnlyInsideItsFolder) {
    const auto root = std::filesystem::temp_directory_path() / "velmora-sampledata-test";
    std::filesystem::create_directories(root / "data" / "area");
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before it is read.
    std::ofstream(root / "data" / "area" / "a.json") << R"({"a":1})";
    std::ofstream(root / "secret.txt") << "secret";
    SampleData data(root / "data");

    EXPECT_EQ(data.ReadText("area/a.json"), R"({"a":1})");
    // Joining a folder with an absolute path yields the absolute path alone, so a plain join would
    // leave the folder without any "..".
    const std::string absolute = (root / "secret.txt").string();
    for (const std::string& path :
         {std::string("../secret.txt"), std::string("area/../../secret.txt"), absolute,
          std::string(), std::string("area"), std::string("area/missing.json")}) {
        EXPECT_EQ(data.ReadText(path), std::nullopt) << path;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace Velmora::DevServer
