/*
 * Drives the chat routes over HTTP on a loopback port, against one dev server that the whole suite
 * shares. Before each test the fixture resets the server's data, sets the answer stream to run
 * without pauses or an early stop, and opens a session, so what one test changes is gone before
 * the next. Send turns a streamed answer into parsed JSON lines and GetJson reads the plain
 * routes, both with that session's token. Control posts to the test-control routes without a
 * token, and some tests call it again midway to cut the stream or restore the sample threads.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json/parse.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "devserver/DevServer.h"

// The chat routes against a real dev server with its test controls: the answer stream's lines,
// a stream stopped halfway, thread history pages, search, rename and delete.
namespace Velmora::DevServer {
namespace {

// The environment variable wins over the path compiled in, so a test runner can point the same
// binary at another source tree.
std::filesystem::path SourceDir() {
    const char* fromTestRunner = std::getenv("VELMORA_SOURCE_DIR");
    return fromTestRunner != nullptr ? fromTestRunner : VELMORA_SOURCE_DIR_DEFAULT;
}

class ChatRoutesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DevServerOptions options;
        // Port 0 asks the system for a free port, so parallel test runs don't collide. The clients
        // connect to the port that Start returns.
        options.Port = 0;
        options.TestControl = true;
        options.DataFolder = SourceDir() / "tools/devserver/data";
        server_ = new DevServer(options);
        port_ = server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        // The reset comes first, so the stream settings and the session are made on fresh data. A
        // stopAfterItems of -1 lets the stream run to its end, while 3 would end it after three
        // lines.
        Control("/test-control/reset", "{}");
        Control("/test-control/stream", R"({"paceMs":0,"stopAfterItems":-1})");
        const auto session =
            boost::json::parse(Control("/test-control/session", R"({"userName":"member"})"));
        token_ = std::string(session.at("accessToken").as_string());
    }

    // Makes a new client for each call, so no connection or header carries over from one request
    // to the next.
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_bearer_token_auth(token_);
        return client;
    }

    // Uses EXPECT because ASSERT needs a function that returns void. A failed connection gives an
    // empty string, which SetUp's parse then rejects with an exception.
    std::string Control(const std::string& path, const std::string& body) const {
        httplib::Client client("127.0.0.1", port_);
        const auto result = client.Post(path, body, "application/json");
        EXPECT_TRUE(result && result->status < 300) << path;
        return result ? result->body : std::string();
    }

    // Null can mean a lost connection or a body that is the JSON word null. Only the first also
    // fails the expectation here, so a test may compare the result with nullptr.
    boost::json::value GetJson(const std::string& path) const {
        const auto result = Client().Get(path);
        EXPECT_TRUE(result && result->status == 200) << path;
        return result ? boost::json::parse(result->body) : boost::json::value();
    }

    // The lines of a send's answer, or what arrived before the connection ended.
    std::vector<boost::json::value> Send(const std::string& query, bool* complete = nullptr) {
        std::string received;
        std::string contentType;
        auto client = Client();
        httplib::Request request;
        request.method = "POST";
        request.path = "/api/v1/chat/send" + query;
        request.headers = {{"Authorization", "Bearer " + token_}};
        request.body = R"({"text":"Is this safe?"})";
        request.set_header("Content-Type", "application/json");
        // Collects the bytes as they arrive, because a broken connection leaves a result without a
        // response to read them from. Returning true keeps the transfer going.
        request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
            received.append(data, length);
            return true;
        };
        const auto result = client.send(request);
        // Tells whether the transfer finished, not whether the status was good: a result is false
        // when the connection broke before the body's end.
        if (complete != nullptr) *complete = static_cast<bool>(result);
        if (result) {
            contentType = result->get_header_value("Content-Type");
            EXPECT_EQ(contentType, "application/x-ndjson");
        }
        std::vector<boost::json::value> lines;
        for (std::size_t at = 0; at < received.size();) {
            const auto end = received.find('\n', at);
            // A tail without its newline is dropped, since it may be half a JSON value. With
            // {"a":1} and a newline followed by {"b", the first newline is at 7, parsing goes on
            // at 8, finds no other newline, and one line is returned.
            if (end == std::string::npos) break;
            lines.push_back(boost::json::parse(received.substr(at, end - at)));
            at = end + 1;
        }
        return lines;
    }

    // Static, because the suite's setup and teardown run without a fixture object. The token is a
    // plain member, as each test gets its own.
    static inline DevServer* server_ = nullptr;
    static inline int port_ = 0;
    std::string token_;
};

TEST_F(ChatRoutesTest, StreamsTheAnswerLineByLineAndEndsWithTheThreadId) {
    bool complete = false;
    const auto lines = Send("", &complete);
    ASSERT_TRUE(complete);
    // Seven is the least the checks below allow: the first and last lines, two progress events,
    // one text piece, the final text and one extra message.
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines.front().at("Type").as_int64(), 1);
    const auto messageId = lines.front().at("MessageId").as_int64();
    std::vector<std::string> phases;
    std::string deltas;
    std::string finalText;
    int extraMessages = 0;
    // Skips the first and last lines, which are checked on their own. Writing i + 1 < size avoids
    // size() - 1, which would wrap round on an empty list.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto& item = lines[i].as_object();
        // A line without a Type counts as 0 and so falls through to the extra messages.
        const auto type = item.contains("Type") ? item.at("Type").as_int64() : 0;
        if (type == 4) {
            deltas += item.at("Text").as_string();
        } else if (type == 1) {
            // The Text of a type 1 line is itself JSON in a string, so it has to be parsed a
            // second time.
            const auto event = boost::json::parse(item.at("Text").as_string()).as_object();
            if (event.at("event") == "progress") phases.emplace_back(event.at("phase").as_string());
            if (event.at("event") == "final_text") finalText = event.at("text").as_string();
        } else {
            ++extraMessages;
        }
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"searching", "writing"}));
    // The pieces joined in order must give exactly the final text, so a page that showed them as
    // they came has nothing to correct.
    EXPECT_EQ(deltas, finalText);
    EXPECT_TRUE(deltas.starts_with("**Is this safe?**"));
    EXPECT_EQ(extraMessages, 1);
    const auto& end = lines.back().as_object();
    EXPECT_EQ(end.at("StreamEnd"), true);
    EXPECT_EQ(end.at("MessageId").as_int64(), messageId);
    const auto threadId = end.at("ThreadId").as_int64();
    // The paging test counts 45 sample threads, so an id above 45 points to a newly made one.
    EXPECT_GT(threadId, 45);

    // The exchange is stored: the thread loads with both messages, and a send into it keeps it.
    const auto stored =
        GetJson("/api/v1/chat/thread-messages?threadId=" + std::to_string(threadId));
    ASSERT_EQ(stored.as_array().size(), 2u);
    EXPECT_EQ(Send("?threadId=" + std::to_string(threadId)).back().at("ThreadId").as_int64(),
              threadId);
}

TEST_F(ChatRoutesTest, RefusesWhatCannotBeAnswered) {
    httplib::Client anonymous("127.0.0.1", port_);
    EXPECT_EQ(anonymous.Post("/api/v1/chat/send", R"({"text":"x"})", "application/json")->status,
              401);
    EXPECT_EQ(Client()
                  .Post("/api/v1/chat/send?threadId=abc", R"({"text":"x"})", "application/json")
                  ->status,
              400);
    EXPECT_EQ(Client()
                  .Post("/api/v1/chat/send?threadId=99999", R"({"text":"x"})", "application/json")
                  ->status,
              404);
    // Reading is milder than sending: GetJson requires status 200, and the body is null. Thread 3
    // is among the sample threads, as the search test finds it, yet it answers just like the
    // unknown 777.
    EXPECT_EQ(GetJson("/api/v1/chat/thread-messages?threadId=3"), nullptr);
    EXPECT_EQ(GetJson("/api/v1/chat/thread-messages?threadId=777"), nullptr);
}

TEST_F(ChatRoutesTest, AStreamStoppedHalfwayEndsWithoutItsEndLine) {
    Control("/test-control/stream", R"({"paceMs":0,"stopAfterItems":3})");
    // Starts as true, so that false afterwards can only have come from Send.
    bool complete = true;
    const auto lines = Send("", &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(ChatRoutesTest, PagesSearchesRenamesAndDeletesThreads) {
    const auto first = GetJson("/api/v1/chat/threads?offset=0&count=20");
    EXPECT_EQ(first.at("items").as_array().size(), 20u);
    EXPECT_EQ(first.at("hasMore"), true);
    EXPECT_EQ(first.at("items").as_array()[0].at("threadId").as_int64(), 1);
    // Without a count, offset 40 of 45 threads leaves the last 5, and nothing follows them.
    const auto last = GetJson("/api/v1/chat/threads?offset=40");
    EXPECT_EQ(last.at("items").as_array().size(), 5u);
    EXPECT_EQ(last.at("hasMore"), false);
    EXPECT_EQ(GetJson("/api/v1/chat/threads?offset=0&count=60").at("items").as_array().size(), 45u);

    // One escaped query value with & ? # / spaces and non-ASCII letters.
    const auto found =
        GetJson("/api/v1/chat/threads/search?query=" +
                httplib::detail::encode_query_param(" Birnen & Ärzte: über") + "&offset=0");
    ASSERT_EQ(found.at("items").as_array().size(), 1u);
    EXPECT_EQ(found.at("items").as_array()[0].at("threadId").as_int64(), 3);

    EXPECT_EQ(Client()
                  .Post("/api/v1/chat/threads/rename", R"({"threadId":2,"newTitle":" a/b#? "})",
                        "application/json")
                  ->status,
              204);
    // The title comes back with its outer spaces, so it is stored untrimmed, and the thread is
    // still second in the list after the rename. A title of spaces alone is refused below.
    EXPECT_EQ(
        GetJson("/api/v1/chat/threads?offset=0&count=20").at("items").as_array()[1].at("title"),
        " a/b#? ");
    EXPECT_EQ(Client()
                  .Post("/api/v1/chat/threads/rename", R"({"threadId":2,"newTitle":"  "})",
                        "application/json")
                  ->status,
              400);
    EXPECT_EQ(Client().Post("/api/v1/chat/threads/delete/2", "", "text/plain")->status, 204);
    // Deleting again finds nothing, so a repeated request gets 404 and the count drops by just
    // one, from 45 to 44.
    EXPECT_EQ(Client().Post("/api/v1/chat/threads/delete/2", "", "text/plain")->status, 404);
    EXPECT_EQ(GetJson("/api/v1/chat/threads?offset=0&count=60").at("items").as_array().size(), 44u);

    // A reset puts the sample threads back.
    Control("/test-control/reset", "{}");
    EXPECT_EQ(GetJson("/api/v1/chat/threads?offset=0&count=60").at("items").as_array().size(), 45u);
}

}  // namespace
}  // namespace Velmora::DevServer
