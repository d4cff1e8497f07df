/*
 * Records each outgoing request and answers it from a replaceable responder. SendAsync reads the
 * request, stores the record and copies the responder under the mutex, then yields and calls that
 * copy with the mutex released.
 */
#include "shared/auth/FakeHttpHandler.h"

#include "runtime/http/HttpRequestException.h"
#include "runtime/http/StringContent.h"
#include "runtime/tasks/TaskCombinators.h"

namespace Velmora::Shared::Testing {

FakeHttpHandler::FakeHttpHandler(Responder responder) : responder_(std::move(responder)) {}

void FakeHttpHandler::SetResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

std::vector<SentRequest> FakeHttpHandler::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<SentRequest> FakeHttpHandler::RequestsTo(const std::string& pathSuffix) const {
    std::vector<SentRequest> matching;
    // Requests() hands back a copy, so the filtering runs without the lock.
    for (auto& request : Requests()) {
        if (request.Uri.ends_with(pathSuffix)) matching.push_back(request);
    }
    return matching;
}

Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> FakeHttpHandler::SendAsync(
    std::shared_ptr<Runtime::HttpRequestMessage> request, Runtime::CancellationToken) {
    SentRequest sent;
    sent.Method = std::string(Runtime::ToString(request->Method()));
    sent.Uri = request->RequestUri();
    // Copied as text now, because the same message object may be sent again with another token;
    // Message only shares the pointer.
    sent.Authorization = request->Headers().TryGetValue("Authorization");
    if (request->Content()) sent.Body = co_await request->Content()->ReadAsStringAsync();
    sent.Message = request;
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(sent);
        // Calling a copy outside the lock lets a responder use this handler without deadlock. A
        // responder set during the yield below applies only to later requests.
        responder = responder_;
    }
    co_await Runtime::Yield();
    const FakeAnswer answer = responder ? responder(sent) : FakeAnswer{404, ""};
    // The request is already recorded here, so failed connections count in Requests() too.
    if (answer.FailToConnect) throw Runtime::HttpRequestException("Could not connect to server");
    auto response = std::make_shared<Runtime::HttpResponseMessage>(
        static_cast<Runtime::HttpStatusCode>(answer.Status));
    response->SetContent(std::make_shared<Runtime::StringContent>(answer.Body, "application/json"));
    response->SetRequestMessage(request);
    co_return response;
}

}  // namespace Velmora::Shared::Testing
