#include "devserver/TestControl.h"

#include <httplib.h>

#include <memory>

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
            if (offset < sent->size()) {
                sink.write(sent->data() + offset, sent->size() - offset);
                return true;
            }
            return false;
        });
}

std::optional<TestControl::ForcedAnswer> TestControl::OnRequest(const std::string& route) {
    std::lock_guard lock(mutex_);
    ++counts_[route];
    const auto found = forced_.find(route);
    if (found == forced_.end() || found->second.empty()) return std::nullopt;
    auto& queue = found->second;
    ForcedAnswer answer = queue.front();
    if (--queue.front().Times <= 0) queue.pop_front();
    return answer;
}

void TestControl::Force(const std::string& route, ForcedAnswer answer) {
    std::lock_guard lock(mutex_);
    if (answer.Times > 0) forced_[route].push_back(std::move(answer));
}

std::map<std::string, int> TestControl::RequestCounts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void TestControl::RecordEngagement(std::string body) {
    std::lock_guard lock(mutex_);
    engagement_.push_back(std::move(body));
    if (engagement_.size() > MaxRecorded) engagement_.pop_front();
}

std::vector<std::string> TestControl::EngagementBodies() const {
    std::lock_guard lock(mutex_);
    return {engagement_.begin(), engagement_.end()};
}

void TestControl::SetStreamSettings(StreamSettings settings) {
    std::lock_guard lock(mutex_);
    stream_ = settings;
}

TestControl::StreamSettings TestControl::Stream() const {
    std::lock_guard lock(mutex_);
    return stream_;
}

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
        stream_ = {};
        hooks = resetHooks_;
    }
    for (const auto& hook : hooks) hook();
}

}  // namespace Velmora::DevServer
