#include "devserver/TestControl.h"

namespace Velmora::DevServer {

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

void TestControl::Reset() {
    std::lock_guard lock(mutex_);
    forced_.clear();
    counts_.clear();
    engagement_.clear();
}

}  // namespace Velmora::DevServer
