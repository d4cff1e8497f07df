/*
 * Runs the HTTP client against a real server on the loopback interface. The suite starts one
 * server with its routes and shares it, together with ServerState, among the tests; SetUp gives
 * each test a fresh client, and Run drives a task on the fixture's run loop until it completes.
 * Gates hold a handler back until the test opens them, so that a half-sent response becomes a
 * state the test controls. The last test reaches the same server through HttpClientFactory and the
 * service container, with a handler stage that repeats a refused request.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <boost/describe/class.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/di/ServiceCollection.h"
#include "runtime/http/ByteArrayContent.h"
#include "runtime/http/CurlTransfer.h"
#include "runtime/http/DelegatingHandler.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpClientFactory.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/MultipartFormDataContent.h"
#include "runtime/http/StringContent.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCanceledException.h"
#include "support/LoopbackServer.h"

namespace Velmora::Runtime {
namespace {

using namespace std::chrono_literals;
using Testing::LoopbackServer;

// A latch the server's handlers wait on (bounded, so a failing test never hangs the server).
class Gate {
public:
    void Open() {
        {
            // The flag changes under the mutex, so a waiter cannot miss the change between
            // checking the flag and going to sleep. The notification follows once the lock is
            // released, so a woken waiter need not wait for it.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        // The flag is checked first: an open gate lets the caller through at once, and stray
        // wake-ups have no effect. After five seconds the wait ends even with the gate closed, and
        // the caller is not told which of the two happened.
        changed_.wait_for(lock, 5s, [&] { return open_; });
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Produces Brotli for "br" and gzip for any other name. The /encoded route passes just these two,
// since its pattern matches nothing else.
std::string Compress(const std::string& text, const std::string& encoding) {
    if (encoding == "br") {
        // The buffer starts at the largest size the encoder may need. The size variable goes in as
        // the room available and comes back as the bytes written, to which the string is then cut.
        std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
        std::size_t size = out.size();
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                              text.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                              &size, reinterpret_cast<std::uint8_t*>(out.data()));
        out.resize(size);
        return out;
    }
    z_stream stream{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own wrapper.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The stream is initialised first because the bound depends on its settings. With room for the
    // largest possible output, a single deflate call with Z_FINISH can take the whole input.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The same text comes out on every call, so the server and the test can each build it and compare.
// It has 158,890 bytes: 5,000 entries of 28 fixed characters each, plus 18,890 digits for the ids
// 0 to 4999.
std::string LargeText() {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "{\"id\":" + std::to_string(i) + ",\"title\":\"Leitlinie\"},";
    return text;
}

// Shared by the server's handler threads and the test thread. Mutex guards FlakyBodies and
// LastAcceptEncoding; the flag and the counter are atomic, and the gates lock for themselves.
struct ServerState {
    Gate ChunkGate;
    Gate HeadersGate;
    std::atomic<bool> EndlessDisconnected = false;
    std::atomic<int> FlakyCalls = 0;
    std::mutex Mutex;
    std::vector<std::string> FlakyBodies;
    std::string LastAcceptEncoding;
};

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Handlers reach the state through this static pointer when a request arrives, so it has
        // to be set before the server starts.
        state_ = new ServerState();
        server_ = new LoopbackServer();
        auto& s = server_->Server();
        s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/text", 302);
        });
        // The path chooses the answer: /status/404 gives status 404 with the text "body of 404".
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("body of " + std::string(req.matches[1]), "text/plain");
        });
        // Returns the value of the request header that the query names. A header that was not sent
        // gives an empty body, which is how tests see that it was held back.
        s.Get("/header", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value(req.get_param_value("name")), "text/plain");
        });
        s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](std::size_t offset, httplib::DataSink& sink) {
                                                 // The offset counts the body bytes sent so far, so
                                                 // it is 0 on the first call and 11 on the second.
                                                 // The second call waits at the gate and then ends
                                                 // the body with done().
                                                 if (offset == 0) {
                                                     sink.write("first-chunk", 11);
                                                 } else {
                                                     state_->ChunkGate.Wait();
                                                     sink.write("second-chunk", 12);
                                                     sink.done();
                                                 }
                                                 return true;
                                             });
        });
        s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream",
                [](std::size_t, httplib::DataSink& sink) {
                    // The body has no end of its own, as done() is not called here. A closed
                    // connection shows up as a failed write or as an unsuccessful release of the
                    // provider, and either one sets the flag.
                    std::this_thread::sleep_for(20ms);
                    const bool written = sink.write("tick", 4);
                    if (!written) state_->EndlessDisconnected = true;
                    return written;
                },
                [](bool success) {
                    if (!success) state_->EndlessDisconnected = true;
                });
        });
        s.Get("/slow-headers", [](const httplib::Request&, httplib::Response& res) {
            state_->HeadersGate.Wait();
            res.set_content("late", "text/plain");
        });
        s.Get(R"(/encoded/(br|gzip))", [](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(state_->Mutex);
                state_->LastAcceptEncoding = req.get_header_value("Accept-Encoding");
            }
            res.set_header("Content-Encoding", req.matches[1]);
            res.set_content(Compress(LargeText(), req.matches[1]), "application/octet-stream");
        });
        s.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            std::string body(4 * 1024 * 1024, '\0');
            // The pattern repeats every 251 bytes, which does not divide the usual block sizes. A
            // lost block of 4,096 bytes would shift what follows by 80 places in the pattern and
            // so be noticed.
            for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i % 251);
            res.set_content(body, "application/octet-stream");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The request's content type travels back in a header of its own, because the
            // response's content type describes the echoed text.
            res.set_header("X-Received-Content-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "text/plain");
        });
        // N bytes made as they are sent, with their length announced, or chunked without one.
        s.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t size = std::stoull(req.matches[1]);
            // For a size of 100,000 the chunked form sends 65,536 bytes, then 34,464, and its
            // third call finds the offset at the size and ends the body. The size is captured by
            // value because the provider runs after this handler has returned.
            auto provide = [size](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                const std::string piece(std::min<std::size_t>(64 * 1024, size - offset), 'x');
                return sink.write(piece.data(), piece.size());
            };
            if (req.has_param("chunked")) {
                res.set_chunked_content_provider("text/plain", provide);
            } else {
                res.set_content_provider(
                    size, "text/plain",
                    [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        return provide(offset, sink);
                    });
            }
        });
        s.Get("/json-null", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("null", "application/json");
        });
        s.Post("/multipart", [](const httplib::Request& req, httplib::Response& res) {
            std::string parsed;
            // Each part becomes one bracket with its name, file name, content type and content.
            // The map is ordered by field name, so "file" comes before "note".
            for (const auto& [key, part] : req.files) {
                parsed += "[" + part.name + "|" + part.filename + "|" + part.content_type + "|" +
                          part.content + "]";
            }
            res.set_content(parsed, "text/plain");
        });
        s.Post("/flaky", [](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(state_->Mutex);
                state_->FlakyBodies.push_back(req.get_header_value("X-Attempt") + ":" + req.body);
            }
            // The counter is read before it is raised: call 0 is refused with 401, call 1
            // accepted, call 2 refused again. Sending a request twice therefore succeeds when the
            // count starts out even.
            if (state_->FlakyCalls++ % 2 == 0) {
                res.status = 401;
                return;
            }
            res.set_content("accepted", "text/plain");
        });
        // The server starts after its routes are in place, so no request can meet a half-filled
        // table.
        server_->Start();
    }

    static void TearDownTestSuite() {
        // The gates open first so that no handler is still waiting while the server is taken down.
        // The server goes before the state, which its handlers use.
        state_->ChunkGate.Open();
        state_->HeadersGate.Open();
        delete server_;
        delete state_;
    }

    void SetUp() override {
        // The gates start closed for each test. Tests that need a held response depend on this,
        // since TearDown leaves both open.
        state_->ChunkGate.Reset();
        state_->HeadersGate.Reset();
        // A new client per test keeps time-outs, default headers and size limits from carrying
        // over.
        client_ = std::make_shared<HttpClient>();
        client_->SetBaseAddress(server_->BaseAddress());
    }
    void TearDown() override {
        // Release handlers that a test left waiting, so the server can serve the next test.
        state_->ChunkGate.Open();
        state_->HeadersGate.Open();
    }

    // Returns the task's result or lets its exception through to the test, which is what the
    // EXPECT_THROW checks build on.
    template <class T>
    T Run(const Task<T>& task) {
        return loop_.RunUntilComplete(task, 20s);
    }

    static std::string ReadAll(const std::shared_ptr<HttpClient>& client, RunLoopDispatcher& loop,
                               const std::string& uri) {
        return loop.RunUntilComplete(client->GetStringAsync(uri));
    }

    static inline LoopbackServer* server_ = nullptr;
    static inline ServerState* state_ = nullptr;
    // Declared before the client and so destroyed after it.
    RunLoopDispatcher loop_;
    std::shared_ptr<HttpClient> client_;
};

// Makes a single read and returns whatever it delivered, up to 64 KiB. The stream and the token
// are taken by value so that the coroutine owns them while it is suspended.
Task<std::string> ReadChunk(std::shared_ptr<HttpContentStream> stream, CancellationToken token) {
    std::vector<std::uint8_t> buffer(64 * 1024);
    const std::size_t count = co_await stream->ReadAsync(buffer, token);
    co_return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
}

// Reads until a read delivers 0 bytes, which marks the end of the body. A small buffer forces
// several reads: the 12 bytes of "second-chunk" need at least three with a buffer of 4.
Task<std::string> ReadToEnd(std::shared_ptr<HttpContentStream> stream, std::size_t bufferSize) {
    std::vector<std::uint8_t> buffer(bufferSize);
    std::string all;
    while (const std::size_t count = co_await stream->ReadAsync(buffer)) {
        all.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    }
    co_return all;
}

TEST_F(HttpClientTest, ErrorStatusesComeBackAsResponsesWithTheirBodies) {
    for (const int status : {200, 404, 429, 500, 503}) {
        SCOPED_TRACE(status);
        auto response = Run(client_->GetAsync("status/" + std::to_string(status)));
        EXPECT_EQ(static_cast<int>(response->StatusCode()), status);
        EXPECT_EQ(response->IsSuccessStatusCode(), status == 200);
        EXPECT_EQ(Run(response->Content()->ReadAsStringAsync()),
                  "body of " + std::to_string(status));
        // The request was made with a relative path, and the response reports the full address it
        // was resolved to.
        EXPECT_EQ(response->RequestMessage()->RequestUri(),
                  server_->Url("/status/" + std::to_string(status)));
    }
    EXPECT_EQ(ReadAll(client_, loop_, "moved"), "hello") << "redirects are followed";
    try {
        // GetAsync handed the 404 back as a response above; GetStringAsync has no response to
        // return and throws with the status instead.
        Run(client_->GetStringAsync("status/404"));
        FAIL() << "expected an exception";
    } catch (const HttpRequestException& error) {
        EXPECT_EQ(error.StatusCode(), HttpStatusCode::NotFound);
    }
}

// A redirect to another origin (another port of 127.0.0.1) is followed only by requests that
// carry nothing meant for the first server; else the redirect itself is the response.
TEST_F(HttpClientTest, RedirectsToAnotherOriginCarryNoBodyAndNoPrivateHeaders) {
    LoopbackServer api;
    LoopbackServer other;
    std::mutex mutex;
    std::vector<std::string> reached;
    auto sink = [&](const std::string& where) {
        // The label is copied into the handler, which runs long after the call that made it. The
        // list and its mutex are shared by reference, as both servers' threads write to them.
        return [&, where](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            reached.push_back(where + " " + req.method + " [" + req.body +
                              "] key=" + req.get_header_value("X-Api-Key") +
                              " auth=" + req.get_header_value("Authorization"));
            res.set_content("sink", "text/plain");
        };
    };
    for (auto* server : {&api, &other}) {
        const std::string where = server == &api ? "api" : "other";
        server->Server().Get("/sink", sink(where));
        server->Server().Post("/sink", sink(where));
    }
    const std::string away = "/away/(\\d+)";
    auto redirect = [](std::string target) {
        return [target](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(target, std::stoi(req.matches[1]));
        };
    };
    // The routes of api contain the address of other, port included, so other is started before
    // they are set.
    other.Start();
    api.Server().Get(away, redirect(other.Url("/sink")));
    api.Server().Post(away, redirect(other.Url("/sink")));
    // This target has no host, so the redirect stays within api and serves as the counterpart to
    // the routes above.
    api.Server().Post("/here/(\\d+)", redirect("/sink"));
    api.Start();

    // Status is what the caller finally sees: 200 if the redirect was followed, else the
    // redirect's own code. Reached is the one line the sink should have noted, or empty if no sink
    // may be reached.
    struct Case {
        HttpMethod Method;
        std::string Path;
        std::string Body;
        std::pair<std::string, std::string> Header;
        int Status;
        std::string Reached;
    };
    // A GET crosses to the other origin bare or with Accept-Language, but not with X-Api-Key or
    // Authorization. A POST with a body stops there for each code tried, even for 303, where
    // following would mean a GET without the body.
    const Case cases[] = {
        {HttpMethod::Get, "/away/302", "", {}, 200, "other GET [] key= auth="},
        {HttpMethod::Get,
         "/away/307",
         "",
         {"Accept-Language", "de"},
         200,
         "other GET [] key= auth="},
        {HttpMethod::Get, "/away/302", "", {"X-Api-Key", "k-1"}, 302, ""},
        {HttpMethod::Get, "/away/308", "", {"Authorization", "Bearer t-1"}, 308, ""},
        {HttpMethod::Post, "/away/307", "refresh=r-1", {}, 307, ""},
        {HttpMethod::Post, "/away/308", "refresh=r-1", {}, 308, ""},
        {HttpMethod::Post, "/away/303", "refresh=r-1", {}, 303, ""},
        {HttpMethod::Post, "/away/302", "refresh=r-1", {"X-Api-Key", "k-1"}, 302, ""},
        // Within the origin nothing changes: the body and the headers go along.
        {HttpMethod::Post,
         "/here/307",
         "refresh=r-1",
         {"X-Api-Key", "k-1"},
         200,
         "api POST [refresh=r-1] key=k-1 auth="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path + " " + c.Header.first);
        reached.clear();
        // Each case sends a request object of its own, with content and header set only where the
        // case names them.
        auto request = std::make_shared<HttpRequestMessage>(c.Method, api.Url(c.Path));
        if (!c.Body.empty()) request->SetContent(std::make_shared<StringContent>(c.Body));
        if (!c.Header.first.empty()) request->Headers().Add(c.Header.first, c.Header.second);
        auto response = Run(client_->SendAsync(request));
        EXPECT_EQ(static_cast<int>(response->StatusCode()), c.Status);
        Run(response->Content()->ReadAsStringAsync());
        std::lock_guard lock(mutex);
        EXPECT_EQ(reached, c.Reached.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.Reached});
    }
}

TEST_F(HttpClientTest, DefaultHeadersApplyUntilClearedAndRequestHeadersWin) {
    client_->SetDefaultAuthorization({"Bearer", "token-1"});
    EXPECT_EQ(ReadAll(client_, loop_, "header?name=Authorization"), "Bearer token-1");

    auto request =
        std::make_shared<HttpRequestMessage>(HttpMethod::Get, "header?name=Authorization");
    // The request's own header replaces the client's default rather than joining it: the server
    // must see "Bearer own" alone.
    request->Headers().SetAuthorization({"Bearer", "own"});
    auto response = Run(client_->SendAsync(request));
    EXPECT_EQ(Run(response->Content()->ReadAsStringAsync()), "Bearer own");

    // The same server under another name is another origin: the session stays home.
    const std::string elsewhere =
        "http://localhost:" + std::to_string(server_->Port()) + "/header?name=Authorization";
    // An empty answer means that the server received no Authorization header.
    EXPECT_EQ(ReadAll(client_, loop_, elsewhere), "");

    client_->ClearDefaultAuthorization();
    EXPECT_EQ(ReadAll(client_, loop_, "header?name=Authorization"), "");
}

TEST_F(HttpClientTest, StringBodyArrivesWithItsContentType) {
    // The body holds one accented letter as two UTF-8 bytes, which must arrive unchanged. The
    // media type is given without a charset, and the content adds it.
    auto response = Run(client_->PostAsync(
        "/echo", std::make_shared<StringContent>("{\"a\":\"\xc3\xa9\"}", "application/json")));
    EXPECT_EQ(Run(response->Content()->ReadAsStringAsync()), "{\"a\":\"\xc3\xa9\"}");
    EXPECT_EQ(response->Headers().TryGetValue("X-Received-Content-Type"),
              "application/json; charset=utf-8");
}

// Equality is defaulted so that a greeting read back from JSON can be compared as a whole.
struct Greeting {
    std::string UserName;
    int Count = 0;
    friend bool operator==(const Greeting&, const Greeting&) = default;
};
// Makes the members' names and types available at compile time. In the JSON the names begin with a
// small letter: UserName becomes userName.
BOOST_DESCRIBE_STRUCT(Greeting, (), (UserName, Count))

TEST_F(HttpClientTest, JsonBodiesGoOutInWebFormAndComeBackTyped) {
    auto response = Run(HttpJson::PostAsJsonAsync(client_, "echo", Greeting{"Ada", 2}));
    EXPECT_EQ(response->Headers().TryGetValue("X-Received-Content-Type"),
              "application/json; charset=utf-8");
    EXPECT_EQ(Run(response->Content()->ReadAsStringAsync()), R"({"userName":"Ada","count":2})");
    // The same content is read a second time here, now into a typed value, so the first read must
    // not have used it up.
    EXPECT_EQ(Run(HttpJson::ReadFromJsonAsync<Greeting>(response->Content())),
              (Greeting{"Ada", 2}));

    // A JSON null is a valid answer where the caller asked for an optional. For a plain Greeting
    // it is a JsonException, and a failing status is reported as HttpRequestException before its
    // text could be taken for JSON.
    EXPECT_EQ(Run(HttpJson::GetFromJsonAsync<std::optional<Greeting>>(client_, "json-null")),
              std::nullopt);
    EXPECT_THROW(Run(HttpJson::GetFromJsonAsync<Greeting>(client_, "json-null")), JsonException);
    EXPECT_THROW(Run(HttpJson::GetFromJsonAsync<Greeting>(client_, "status/500")),
                 HttpRequestException);
}

TEST_F(HttpClientTest, ChunkedBodyIsReadBeforeTheResponseEnds) {
    // The call has to complete on the headers alone. Waiting for the whole body would mean waiting
    // at the gate, which opens only after the first chunk has been read.
    auto response = Run(client_->GetAsync("chunked", HttpCompletionOption::ResponseHeadersRead));
    auto stream = Run(response->Content()->ReadAsStreamAsync());

    // The server holds back the second chunk until the first one has been read here.
    EXPECT_EQ(Run(ReadChunk(stream, {})), "first-chunk");
    state_->ChunkGate.Open();
    EXPECT_EQ(Run(ReadToEnd(stream, 4)), "second-chunk");
}

TEST_F(HttpClientTest, CancellingAReadStopsTheTransferPromptly) {
    auto response = Run(client_->GetAsync("endless", HttpCompletionOption::ResponseHeadersRead));
    auto stream = Run(response->Content()->ReadAsStreamAsync());
    // One read may bring several ticks at once, so only the first four characters are compared.
    EXPECT_EQ(Run(ReadChunk(stream, {})).substr(0, 4), "tick");

    // Reads go on succeeding until the token is cancelled after 100 ms; the loop has no other way
    // out than the exception.
    CancellationTokenSource cancellation;
    cancellation.CancelAfter(100ms);
    EXPECT_THROW(
        {
            for (;;) Run(ReadChunk(stream, cancellation.Token()));
        },
        TaskCanceledException);

    // The connection is closed, so the server's next write fails.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The server notices the closed connection only when it writes again, so the flag is polled
    // for up to five seconds.
    while (!state_->EndlessDisconnected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(state_->EndlessDisconnected);
}

TEST_F(HttpClientTest, ACompletionForADispatcherThatIsGoneGoesToTheThreadPool) {
    auto starter = std::make_unique<RunLoopDispatcher>();
    auto request = std::make_shared<HttpRequestMessage>(HttpMethod::Get,
                                                        server_->BaseAddress() + "slow-headers");
    auto transfer = std::make_shared<CurlTransfer>(std::move(request), "", CurlTransferOptions{});
    auto headers = transfer->StartAsync({});
    // The dispatcher goes away while the transfer is under way. The closed gate holds the headers
    // back until later, so they cannot arrive before this point.
    starter.reset();
    // The callback owns a share of the promise, since it runs on another thread and may come after
    // a failed assertion has ended the test.
    auto completed = std::make_shared<std::promise<std::thread::id>>();
    headers.OnCompleted([completed] { completed->set_value(std::this_thread::get_id()); });
    state_->HeadersGate.Open();
    auto completedOn = completed->get_future();
    ASSERT_EQ(completedOn.wait_for(20s), std::future_status::ready);
    // This test runs no loop, so a completion that waited for one would not arrive at all. A
    // different thread id shows that the callback did not run on this thread either.
    EXPECT_NE(completedOn.get(), std::this_thread::get_id());
    EXPECT_EQ(headers.Result()->StatusCode(), HttpStatusCode::OK);
}

TEST_F(HttpClientTest, TimeOutAndCallerCancellationAreToldApart) {
    client_->SetTimeout(200ms);
    try {
        // The handler waits at the closed gate for up to five seconds, so the client's 200 ms run
        // out first.
        Run(client_->GetAsync("slow-headers"));
        FAIL() << "expected a time-out";
    } catch (const TaskCanceledException& error) {
        EXPECT_TRUE(error.IsTimeout()) << error.what();
    }

    // Without a time-out, the token is the one thing left that can cancel the second request. Both
    // cases throw the same exception type, and IsTimeout tells them apart.
    client_->SetTimeout(HttpClient::InfiniteTimeout);
    CancellationTokenSource cancellation;
    cancellation.CancelAfter(100ms);
    try {
        Run(client_->GetAsync("slow-headers", cancellation.Token()));
        FAIL() << "expected a cancellation";
    } catch (const TaskCanceledException& error) {
        EXPECT_FALSE(error.IsTimeout()) << error.what();
    }
}

TEST_F(HttpClientTest, TimeOutBoundsOnlyTheHeadersWhenTheBodyIsStreamed) {
    client_->SetTimeout(300ms);
    auto response = Run(client_->GetAsync("chunked", HttpCompletionOption::ResponseHeadersRead));
    auto stream = Run(response->Content()->ReadAsStreamAsync());
    EXPECT_EQ(Run(ReadChunk(stream, {})), "first-chunk");
    // The pause is longer than the 300 ms time-out. A time-out that still covered the body would
    // make the read below fail.
    std::this_thread::sleep_for(500ms);
    state_->ChunkGate.Open();
    EXPECT_EQ(Run(ReadToEnd(stream, 1024)), "second-chunk");
}

TEST_F(HttpClientTest, UnreachableServerFailsWithAReadableReason) {
    // Starting and stopping a server yields an address with a real port on which it no longer
    // listens.
    LoopbackServer closed;
    closed.Start();
    const std::string address = closed.Url("/text");
    closed.Stop();
    try {
        Run(client_->GetAsync(address));
        FAIL() << "expected a transport failure";
    } catch (const HttpRequestException& error) {
        // No response arrived, so there is no status to report; the reason is in the message.
        EXPECT_FALSE(error.StatusCode().has_value());
        EXPECT_NE(std::string(error.what()).find("connect"), std::string::npos) << error.what();
    }
}

TEST_F(HttpClientTest, CompressedBodiesAreDecoded) {
    for (const std::string encoding : {"br", "gzip"}) {
        SCOPED_TRACE(encoding);
        auto response = Run(client_->GetAsync("encoded/" + encoding));
        EXPECT_EQ(Run(response->Content()->ReadAsStringAsync()), LargeText());
        // The encoded length would be wrong for the decoded body, so it is not reported.
        EXPECT_FALSE(response->Content()->Headers().Contains("Content-Encoding"));
        EXPECT_EQ(response->Content()->Headers().TryGetValue("Content-Length"), std::nullopt);
        // The handler writes the header value on a server thread, so it is read under the same
        // mutex. Both encodings must be offered whichever one the path selects.
        std::lock_guard lock(state_->Mutex);
        EXPECT_NE(state_->LastAcceptEncoding.find("br"), std::string::npos);
        EXPECT_NE(state_->LastAcceptEncoding.find("gzip"), std::string::npos);
    }
}

TEST_F(HttpClientTest, LargeBodyStreamsIntactThroughASlowReader) {
    auto response = Run(client_->GetAsync("large", HttpCompletionOption::ResponseHeadersRead));
    // The announced length is known from the headers, before the body has been read.
    EXPECT_EQ(response->Content()->Length(), 4 * 1024 * 1024);
    auto stream = Run(response->Content()->ReadAsStreamAsync());
    // Let the transfer run ahead of the reader until it has to pause.
    std::this_thread::sleep_for(300ms);
    // Reading 4 MiB in steps of at most 1,000 bytes takes at least 4,195 reads, so the transfer
    // has to stop and resume without losing anything.
    const std::string body = Run(ReadToEnd(stream, 1000));
    ASSERT_EQ(body.size(), 4u * 1024 * 1024);
    // The comparison ends at the first wrong byte and is reported once, rather than as millions of
    // separate expectations.
    bool intact = true;
    for (std::size_t i = 0; i < body.size() && intact; ++i) {
        intact = body[i] == static_cast<char>(i % 251);
    }
    EXPECT_TRUE(intact);
}

// A body read whole is kept up to 8 MiB: one byte more fails the read with HttpRequestException,
// whether its length was announced or it came chunked, and whether it was buffered by the send or
// read afterwards from a streamed response.
TEST_F(HttpClientTest, BodiesReadWholeStopAtTheirLimit) {
    constexpr std::size_t kLimit = 8 * 1024 * 1024;
    struct Case {
        std::string Path;
        bool Fits;
    };
    const Case cases[] = {
        {"sized/" + std::to_string(kLimit), true},
        {"sized/" + std::to_string(kLimit + 1), false},
        {"sized/" + std::to_string(kLimit) + "?chunked=1", true},
        {"sized/" + std::to_string(kLimit + 1) + "?chunked=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        if (c.Fits) {
            EXPECT_EQ(Run(client_->GetStringAsync(c.Path)).size(), kLimit);
        } else {
            EXPECT_THROW(Run(client_->GetStringAsync(c.Path)), HttpRequestException);
            // With streaming the send itself succeeds, as only the headers are needed; the limit
            // takes effect when the body is then read whole.
            auto response =
                Run(client_->GetAsync(c.Path, HttpCompletionOption::ResponseHeadersRead));
            EXPECT_THROW(Run(response->Content()->ReadAsStringAsync()), HttpRequestException);
        }
    }

    // A client with a limit of its own; a compressed body counts by its decoded size.
    auto small = std::make_shared<HttpClient>();
    small->SetBaseAddress(server_->BaseAddress());
    small->SetMaxResponseContentBufferSize(1000);
    // The limit is inclusive: 1,000 bytes fit, 1,001 do not. The encoded text fails because its
    // 158,890 decoded bytes are what counts.
    EXPECT_EQ(Run(small->GetStringAsync("sized/1000")).size(), 1000u);
    EXPECT_THROW(Run(small->GetStringAsync("sized/1001")), HttpRequestException);
    EXPECT_THROW(Run(small->GetStringAsync("encoded/gzip")), HttpRequestException);
    // A limit of zero is refused when it is set, not at the next read.
    EXPECT_THROW(small->SetMaxResponseContentBufferSize(0), std::invalid_argument);
}

TEST_F(HttpClientTest, MultipartBodyIsParsedByTheServerWithSafeFileNames) {
    auto form = std::make_shared<MultipartFormDataContent>();
    // The length is passed along because the first byte is NUL, which would otherwise end the
    // string at once.
    auto audio = std::make_shared<ByteArrayContent>(std::string("\x00\x01\x02", 3));
    audio->Headers().Set("Content-Type", "audio/mp4; codecs=mp4a.40.2");
    // The name holds a quote and a line break, which could end the quoted file name or begin a new
    // header line. They must arrive as %22 and %0D%0A, with the rest of the name as it was.
    form->Add(audio, "file", "a\"b\r\nX-Injected: 1.m4a");
    auto text = std::make_shared<StringContent>("plain \xe2\x9c\x93");
    form->Add(text, "note");

    auto response = Run(client_->PostAsync("multipart", form));
    const std::string parsed = Run(response->Content()->ReadAsStringAsync());
    const std::string binary("\x00\x01\x02", 3);
    // The audio part keeps the content type set on it. The text part was added without a file
    // name, so nothing stands between its first two bars.
    EXPECT_EQ(parsed, "[file|a%22b%0D%0AX-Injected: 1.m4a|audio/mp4; codecs=mp4a.40.2|" + binary +
                          "][note||text/plain; charset=utf-8|plain \xe2\x9c\x93]");
}

// Like the session client a token stage depends on: a scoped service that takes another named
// client from the factory while the stage's chain is being built.
class SessionClient {
public:
    static inline std::atomic<int> Created = 0;
    static std::shared_ptr<SessionClient> CreateService(ServiceProvider& provider) {
        ++Created;
        auto session = std::make_shared<SessionClient>();
        // This enters CreateClient again while the outer CreateClient is still building the chain
        // for "retrying". A lock held across that building would block here.
        session->Plain = provider.GetRequiredService<IHttpClientFactory>()->CreateClient("plain");
        return session;
    }
    std::shared_ptr<HttpClient> Plain;
};

// Sends a request once more when the first answer is 401, as a token-refreshing stage does:
// the same request object, body included, goes out again.
class RetryOnceOnUnauthorized : public DelegatingHandler {
public:
    using Dependencies = ServiceDependencies<SessionClient>;
    explicit RetryOnceOnUnauthorized(std::shared_ptr<SessionClient> session)
        : session_(std::move(session)) {}

    Task<std::shared_ptr<HttpResponseMessage>> SendAsync(
        std::shared_ptr<HttpRequestMessage> request, CancellationToken token) override {
        // The coroutine is static and receives the inner handler, the request and the token by
        // value, so it does not need this object while it is suspended.
        return SendTwice(InnerHandler(), std::move(request), std::move(token));
    }

private:
    static Task<std::shared_ptr<HttpResponseMessage>> SendTwice(
        std::shared_ptr<HttpMessageHandler> inner, std::shared_ptr<HttpRequestMessage> request,
        CancellationToken token) {
        // Set replaces the earlier value, so the second attempt arrives marked "2" alone and the
        // server can tell the two apart.
        request->Headers().Set("X-Attempt", "1");
        auto response = co_await inner->SendAsync(request, token);
        // Any answer other than 401 ends here. The second answer is returned whatever its status,
        // so there are at most two sends.
        if (response->StatusCode() != HttpStatusCode::Unauthorized) co_return response;
        request->Headers().Set("X-Attempt", "2");
        co_return co_await inner->SendAsync(request, token);
    }

    std::shared_ptr<SessionClient> session_;
};

TEST_F(HttpClientTest, NamedClientPipelineStageRetriesOnceWithTheSameBody) {
    ServiceCollection services;
    services.AddTransient<RetryOnceOnUnauthorized>();
    services.AddScoped<SessionClient>();
    HttpClientFactoryOptions options;
    const std::string base = server_->BaseAddress();
    // The base address is copied into the lambdas, so they do not depend on this function's
    // variables.
    options.AddClient("plain").ConfigureHttpClient(
        [base](HttpClient& client) { client.SetBaseAddress(base); });
    options.AddClient("retrying")
        .ConfigureHttpClient([base](HttpClient& client) { client.SetBaseAddress(base); })
        .AddHttpMessageHandler<RetryOnceOnUnauthorized>();
    // The factory has to be registered before the provider is built from the collection.
    HttpClientFactory::AddTo(services, std::move(options));
    auto provider = services.BuildServiceProvider();
    auto factory = provider->GetRequiredService<IHttpClientFactory>();

    // Both counters belong to the whole test run. An even flaky count makes the first attempt the
    // refused one.
    SessionClient::Created = 0;
    state_->FlakyCalls = 0;
    auto first = factory->CreateClient("retrying");
    auto second = factory->CreateClient("retrying");
    // The two clients are separate objects, yet they share one handler chain. The session was
    // therefore created once, although CreateClient was called twice.
    EXPECT_NE(first, second);
    EXPECT_EQ(SessionClient::Created, 1) << "one handler chain, in one scope, per name";

    auto response = Run(first->PostAsync("flaky", std::make_shared<StringContent>("payload")));
    EXPECT_EQ(response->StatusCode(), HttpStatusCode::OK);
    EXPECT_EQ(Run(response->Content()->ReadAsStringAsync()), "accepted");
    {
        std::lock_guard lock(state_->Mutex);
        // Equal payloads show that the first send did not use up the content, which the retry
        // sends again from the same request object.
        EXPECT_EQ(state_->FlakyBodies, (std::vector<std::string>{"1:payload", "2:payload"}));
    }

    // A name without a registration gives a plain client.
    auto plain = factory->CreateClient("unregistered");
    // Without a base address a relative path could not be resolved, so the full URL is passed.
    EXPECT_EQ(plain->BaseAddress(), std::nullopt);
    EXPECT_EQ(Run(plain->GetStringAsync(server_->Url("/text"))), "hello");
}

}  // namespace
}  // namespace Velmora::Runtime
