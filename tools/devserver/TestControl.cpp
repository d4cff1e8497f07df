/*
 * Holds what tests have asked for and what routes have recorded, with one mutex around all of it.
 * OnRequest counts a request and takes the next forced answer from its route's queue; Answer then
 * suits one with its own status, Reshape one that keeps the route's body. Those two are static and
 * touch only the response, so they need no lock.
 */
#include "devserver/TestControl.h"

#include <httplib.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace Velmora::DevServer {

void TestControl::Answer(const ForcedAnswer& answer, httplib::Response& response) {
    response.status = answer.Status;
    if (answer.StopAfterBytes < 0) {
        response.set_content(answer.Body, answer.ContentType.c_str());
        return;
    }
    // Chunked, so that the client cannot tell from a length that the body is cut short; the
    // provider's false ends the connection without the closing chunk.
    const auto sent = std::make_shared<std::string>(
        answer.Body.substr(0, static_cast<std::size_t>(answer.StopAfterBytes)));
    response.set_chunked_content_provider(
        answer.ContentType, [sent](std::size_t offset, httplib::DataSink& sink) {
            // The first call sends everything there is; the next arrives with offset at the end
            // and returns false. With StopAfterBytes 0 the first call already does.
            if (offset < sent->size()) {
                sink.write(sent->data() + offset, sent->size() - offset);
                return true;
            }
            return false;
        });
}

void TestControl::Reshape(const ForcedAnswer& answer, httplib::Response& response) {
    const bool cut = answer.StopAfterBytes >= 0;
    // ChunkBytes alone does not reshape anything; it counts only together with a delay, a missing
    // length or a cut.
    if (!answer.WithoutLength && answer.ChunkDelayMs <= 0 && !cut) return;
    // The provider runs after this function has returned, so the body moves into shared storage
    // that the lambda keeps alive.
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    // Cutting never lengthens: a 10-byte body with StopAfterBytes 4 keeps 4 bytes, with 50 it
    // keeps all 10. Even then the connection ends unfinished.
    if (cut) body->resize(std::min(body->size(), static_cast<std::size_t>(answer.StopAfterBytes)));
    const std::string contentType = response.get_header_value("Content-Type");
    // The provider setters below add this header themselves, and the header map can hold
    // duplicates.
    response.headers.erase("Content-Type");
    // A body of 150000 bytes at the default size goes out as 65536, 65536 and 18928 bytes.
    const std::size_t slice = answer.ChunkBytes > 0 ? answer.ChunkBytes : 64 * 1024;
    const std::chrono::milliseconds delay(answer.ChunkDelayMs);
    // Writes the next slice; at the end, a cut body ends the connection without finishing.
    auto writeSlice = [body, slice, delay, cut](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
            if (cut) return false;
            sink.done();
            return true;
        }
        // The pause also comes before the first slice, so three slices take three delays.
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        return sink.write(body->data() + offset, std::min(slice, body->size() - offset));
    };
    // A cut body is sent chunked too, as a Content-Length would reveal the shortened size as a
    // complete body.
    if (answer.WithoutLength || cut) {
        response.set_chunked_content_provider(contentType, writeSlice);
    } else {
        response.set_content_provider(
            body->size(), contentType,
            [writeSlice](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                return writeSlice(offset, sink);
            });
    }
}

std::optional<TestControl::ForcedAnswer> TestControl::OnRequest(const std::string& route) {
    std::lock_guard lock(mutex_);
    ++counts_[route];
    const auto found = forced_.find(route);
    if (found == forced_.end() || found->second.empty()) return std::nullopt;
    auto& queue = found->second;
    // Copied before the count drops, since pop_front destroys the entry. An answer with Times 2 is
    // handed out twice: the first call leaves 1, the second reaches 0 and removes it.
    ForcedAnswer answer = queue.front();
    if (--queue.front().Times <= 0) queue.pop_front();
    return answer;
}

void TestControl::Force(const std::string& route, ForcedAnswer answer) {
    std::lock_guard lock(mutex_);
    // Answers for one route queue up and are used in order. Dropping counts below 1 here keeps
    // every queued entry good for at least one request.
    if (answer.Times > 0) forced_[route].push_back(std::move(answer));
}

std::map<std::string, int> TestControl::RequestCounts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void TestControl::RecordEngagement(std::string body) {
    std::lock_guard lock(mutex_);
    engagement_.push_back(std::move(body));
    // Beyond MaxRecorded the oldest body goes first, so the latest 1000 remain.
    if (engagement_.size() > MaxRecorded) engagement_.pop_front();
}

std::vector<std::string> TestControl::EngagementBodies() const {
    std::lock_guard lock(mutex_);
    return {engagement_.begin(), engagement_.end()};
}

void TestControl::RecordBody(const std::string& route, std::string body) {
    std::lock_guard lock(mutex_);
    auto& kept = bodies_[route];
    kept.push_back(std::move(body));
    if (kept.size() > MaxRecorded) kept.pop_front();
}

std::vector<std::string> TestControl::Bodies(const std::string& route) const {
    std::lock_guard lock(mutex_);
    // Looks up with find, as operator[] would insert an entry and cannot be used on a const map.
    const auto found = bodies_.find(route);
    if (found == bodies_.end()) return {};
    return {found->second.begin(), found->second.end()};
}

void TestControl::SetStreamSettings(StreamSettings settings) {
    std::lock_guard lock(mutex_);
    stream_ = settings;
}

TestControl::StreamSettings TestControl::Stream() const {
    std::lock_guard lock(mutex_);
    return stream_;
}

// Hooks stay registered across Reset, which clears everything else.
void TestControl::OnReset(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    resetHooks_.push_back(std::move(hook));
}

void TestControl::Reset() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(mutex_);
        forced_.clear();
        counts_.clear();
        engagement_.clear();
        bodies_.clear();
        stream_ = {};
        // The hooks are copied and run after the lock is released, so a hook may call back into
        // this object without a deadlock.
        hooks = resetHooks_;
    }
    for (const auto& hook : hooks) hook();
}

}  // namespace Velmora::DevServer
