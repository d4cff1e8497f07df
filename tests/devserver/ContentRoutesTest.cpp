// The resource library routes of the dev server and the shapes of answer test controls ask for.
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json.hpp>
#include <cstdlib>

#include "devserver/DevServer.h"
#include "devserver/SamplePdf.h"

namespace Velmora::DevServer {
namespace {

const std::string kDocument = "/api/v1/content/document";

// One server and one session token serve the whole suite. The reset after each test clears what it
// forced, and since later tests go on using the same token, a reset must leave the session valid.
class ContentRoutesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DevServerOptions options;
        options.Port = 0;
        options.TestControl = true;
        options.DataFolder =
            std::filesystem::path(std::getenv("VELMORA_SOURCE_DIR")) / "tools/devserver/data";
        server_ = new DevServer(options);
        port_ = server_->Start();
        // The port must be set before this call, because Client reads it. The token is still empty
        // here; clients made later send the one stored below.
        auto session =
            Client().Post("/test-control/session", R"({"userName":"member"})", "application/json");
        ASSERT_TRUE(session);
        token_ = boost::json::parse(session->body).at("accessToken").as_string().c_str();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void TearDown() override { Client().Post("/test-control/reset"); }

    static httplib::Client Client() {
        httplib::Client client("127.0.0.1", port_);
        client.set_bearer_token_auth(token_);
        return client;
    }
    // Sets how the server answers the next request on a route, named by method and path. A forced
    // answer serves one request, as the last test shows with a 500 followed by the normal
    // document. A failed ASSERT leaves only this function, not the test that called it.
    static void Force(const std::string& json) {
        auto result = Client().Post("/test-control/force", json, "application/json");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 204);
    }

    static inline DevServer* server_ = nullptr;
    static inline int port_ = 0;
    static inline std::string token_;
};

TEST_F(ContentRoutesTest, ListsResourcesAndTheirExternalAddresses) {
    auto list = Client().Get("/api/v1/content/resources");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    const auto resources = boost::json::parse(list->body).as_array();
    EXPECT_EQ(resources.size(), 4u);
    EXPECT_EQ(resources[0].at("currentResourceVersionId").as_int64(), 1101);

    auto external = Client().Get("/api/v1/content/external-url/104");
    ASSERT_TRUE(external);
    EXPECT_EQ(boost::json::parse(external->body).at("externalUrl"),
              "https://formulary.example.org/");
    // A resource without an external address still gets an answer with the key present and null.
    auto none = Client().Get("/api/v1/content/external-url/101");
    EXPECT_TRUE(boost::json::parse(none->body).at("externalUrl").is_null());
}

TEST_F(ContentRoutesTest, CoversAreImagesAtTheServersOwnAddress) {
    auto list = Client().Get("/api/v1/content/resources");
    ASSERT_TRUE(list);
    const auto resources = boost::json::parse(list->body).as_array();
    // The address carries the port the system chose, so the server has to build cover links at run
    // time.
    const std::string own = "http://127.0.0.1:" + std::to_string(port_) + "/";
    const std::string cover(resources[0].at("coverImageUrl").as_string());
    ASSERT_TRUE(cover.starts_with(own)) << cover;
    EXPECT_EQ(resources[3].at("coverImageUrl"), "") << "a resource without a cover keeps none";

    // An image element asks without the member's token.
    httplib::Client anonymous("127.0.0.1", port_);
    // Keeps the final slash of the server's address as the start of the path. With port 8080 the
    // address has 22 characters, so the path begins at index 21.
    auto image = anonymous.Get(cover.substr(own.size() - 1));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_TRUE(image->body.starts_with("<svg"));
    auto missing = anonymous.Get("/covers/999.svg");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(ContentRoutesTest, ServesSampleDocumentsWithTheirPhrasesOnTheirPages) {
    auto document = Client().Get(kDocument + "?Id=101&Page=3&Origin=chat");
    ASSERT_TRUE(document);
    ASSERT_EQ(document->status, 200);
    EXPECT_EQ(document->get_header_value("Content-Type"), "application/pdf");
    EXPECT_EQ(document->get_header_value("Content-Length"), std::to_string(document->body.size()));
    const auto& pdf = document->body;
    EXPECT_TRUE(pdf.starts_with("%PDF-1.7"));
    EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
    EXPECT_NE(pdf.find("/Outlines"), std::string::npos);
    // Finding the phrase in the raw bytes works only while the page text is stored uncompressed.
    // The parentheses are how PDF marks a text string.
    EXPECT_NE(pdf.find("(Adjust the dose when creatinine clearance falls below 30 mL/min.)"),
              std::string::npos);

    // The samples differ on purpose of the checks: 101 has an outline, 102 has none and 103 holds
    // an image.
    EXPECT_EQ(Client().Get(kDocument + "?Id=102")->body.find("/Outlines"), std::string::npos);
    EXPECT_NE(Client().Get(kDocument + "?Id=103")->body.find("/Subtype /Image"), std::string::npos);
    EXPECT_EQ(Client().Get(kDocument + "?Id=999")->status, 404);
    // The id must be a number as a whole: "1x" is not read as 1 but treated like an unknown
    // document.
    EXPECT_EQ(Client().Get(kDocument + "?Id=1x")->status, 404);
    httplib::Client anonymous("127.0.0.1", port_);
    EXPECT_EQ(anonymous.Get(kDocument + "?Id=101")->status, 401);
}

TEST_F(ContentRoutesTest, LargeDocumentsAreMadeOnTheFly) {
    auto document = Client().Get(kDocument + "?Id=9002");
    ASSERT_TRUE(document);
    // 2u << 20 is 2,097,152 bytes. The document must be larger than that, but by less than 4,096
    // bytes.
    EXPECT_GT(document->body.size(), 2u << 20);
    EXPECT_LT(document->body.size(), (2u << 20) + 4096);
}

TEST_F(ContentRoutesTest, SendsTheDocumentAsTheTestControlsAsk) {
    const std::string route = "GET /api/v1/content/document";
    // Fetched before anything is forced, as the reference the later answers are compared with.
    const std::string whole = Client().Get(kDocument + "?Id=102")->body;

    Force(R"({"route":")" + route + R"(","withoutLength":true,"chunkBytes":100,"chunkDelayMs":1})");
    auto chunked = Client().Get(kDocument + "?Id=102");
    ASSERT_TRUE(chunked);
    // Without a length the client learns where the body ends from the chunked encoding, and the
    // joined chunks must equal the whole document.
    EXPECT_FALSE(chunked->has_header("Content-Length"));
    EXPECT_EQ(chunked->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_EQ(chunked->body, whole);

    Force(R"({"route":")" + route + R"(","stopAfterBytes":300})");
    auto cut = Client().Get(kDocument + "?Id=102");
    // How a cut transfer shows up is left open: an error, another status or a shorter body all
    // pass. Only a complete, good answer fails.
    EXPECT_FALSE(cut && cut->status == 200 && cut->body == whole);

    Force(R"({"route":")" + route + R"(","status":500,"body":"broken"})");
    EXPECT_EQ(Client().Get(kDocument + "?Id=102")->status, 500);
    EXPECT_EQ(Client().Get(kDocument + "?Id=102")->body, whole);
}

}  // namespace
}  // namespace Velmora::DevServer
