#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
struct Response;
}

namespace Velmora::DevServer {

// What tests may ask of the dev server's API routes when it runs with --test-control: answer a
// route with a given status and body for the next few requests, hold its answers back for a
// while, send a streamed body that stops halfway (the connection ends after some bytes), count
// the requests each route received, and keep the engagement reports it was sent. Routes are
// named by method and mounted path ("POST /api/v1/auth/refresh"; a parametrised route by its
// template, "GET /api/v1/contests/{contestKey}/status").
class TestControl {
public:
    struct ForcedAnswer {
        int Status = 0;  // 0: answer normally (after the delay)
        std::string Body;
        std::string ContentType = "text/plain";
        int Times = 1;  // how many requests it answers
        std::chrono::milliseconds Delay{0};
        // Streams the body and ends the connection after this many of its bytes (a stream that
        // stops halfway); negative: the whole body.
        long long StopAfterBytes = -1;
        // With status 0, how the route's own body is sent: chunked without a Content-Length,
        // and in slices of ChunkBytes with ChunkDelayMs between them (a slow download).
        bool WithoutLength = false;
        int ChunkBytes = 0;  // 0: 64 KiB
        int ChunkDelayMs = 0;
    };

    // Writes a forced answer (with a status) into the response.
    static void Answer(const ForcedAnswer& answer, httplib::Response& response);
    // Re-sends the body a route wrote as a forced answer of status 0 asks (without a length,
    // slowly, cut short after StopAfterBytes).
    static void Reshape(const ForcedAnswer& answer, httplib::Response& response);

    // Counts the request and hands out the route's next forced answer, if any.
    std::optional<ForcedAnswer> OnRequest(const std::string& route);

    void Force(const std::string& route, ForcedAnswer answer);
    std::map<std::string, int> RequestCounts() const;

    // How the streamed chat answer is sent: a pause before each item, and an end of the
    // connection after that many items (negative: the whole stream).
    struct StreamSettings {
        std::chrono::milliseconds Pace{30};
        int StopAfterItems = -1;
        int Deltas = 0;  // answers of that many short deltas; 0: the sample answer's own
    };
    void SetStreamSettings(StreamSettings settings);
    StreamSettings Stream() const;

    // Runs `hook` on every Reset (a route area puts its sample state back).
    void OnReset(std::function<void()> hook);

    void RecordEngagement(std::string body);
    std::vector<std::string> EngagementBodies() const;
    // The request bodies a route chose to keep (the answer feedback, the share requests).
    void RecordBody(const std::string& route, std::string body);
    std::vector<std::string> Bodies(const std::string& route) const;

    // Forgets forced answers, counts, recorded reports and stream settings; runs the reset hooks.
    void Reset();

private:
    static constexpr std::size_t MaxRecorded = 1000;

    mutable std::mutex mutex_;
    std::map<std::string, std::deque<ForcedAnswer>> forced_;
    std::map<std::string, int> counts_;
    std::deque<std::string> engagement_;
    std::map<std::string, std::deque<std::string>> bodies_;
    StreamSettings stream_;
    std::vector<std::function<void()>> resetHooks_;
};

}  // namespace Velmora::DevServer
