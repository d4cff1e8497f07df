#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/http/HttpMessageHandler.h"

namespace Velmora::Shared::Testing {

// A request as the fake saw it when it was sent.
struct SentRequest {
    std::string Method;
    std::string Uri;  // the absolute address
    std::optional<std::string> Authorization;
    std::string Body;
    std::shared_ptr<Runtime::HttpRequestMessage> Message;
};

// What the fake answers: a status and a body, or a transport failure.
struct FakeAnswer {
    int Status = 200;
    std::string Body;
    bool FailToConnect = false;
};

// Answers every request with what the responder returns for it, one dispatcher turn later (so
// callers that send at the same time overlap), and keeps the requests it saw.
class FakeHttpHandler : public Runtime::HttpMessageHandler {
public:
    using Responder = std::function<FakeAnswer(const SentRequest&)>;

    explicit FakeHttpHandler(Responder responder = {});

    void SetResponder(Responder responder);
    std::vector<SentRequest> Requests() const;
    // The requests whose address ends with `pathSuffix`.
    std::vector<SentRequest> RequestsTo(const std::string& pathSuffix) const;

    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> SendAsync(
        std::shared_ptr<Runtime::HttpRequestMessage> request,
        Runtime::CancellationToken token) override;

private:
    mutable std::mutex mutex_;
    Responder responder_;
    std::vector<SentRequest> requests_;
};

}  // namespace Velmora::Shared::Testing
