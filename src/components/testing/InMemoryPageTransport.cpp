/*
 * Stands in for the page at the renderer's transport. SendBatch applies the patches at once, but
 * the answer travels later: through the dispatcher, or from a held list when acknowledgement is
 * manual. Both ways end in Acknowledge, which builds the message and hands it to the receiver.
 */
#include "components/testing/InMemoryPageTransport.h"

#include <boost/json.hpp>
#include <exception>

#include "components/PatchWriter.h"

namespace Velmora::Components::Testing {

InMemoryPageTransport::InMemoryPageTransport(Runtime::Dispatcher& dispatcher, DomDocument& document)
    : dispatcher_(dispatcher), document_(document) {}

InMemoryPageTransport::~InMemoryPageTransport() = default;

void InMemoryPageTransport::SetReceiver(Receiver receiver) {
    receiver_ = std::move(receiver);
}

void InMemoryPageTransport::SendBatch(std::uint64_t batchId, std::string_view message) {
    if (recordBatches_) batches_.emplace_back(message);
    std::string error;
    try {
        document_.ApplyBatch(message);
    } catch (const std::exception& e) {
        // A batch that fails to apply is still acknowledged, with the exception's text as its
        // error.
        error = e.what();
    }
    if (manualAcknowledgement_) {
        pendingAcknowledgements_.emplace_back(batchId, std::move(error));
        return;
    }
    // The posted callback can outlive this object, so it checks the weak pointer before it touches
    // the captured this.
    dispatcher_.Post([this, alive = std::weak_ptr<bool>(alive_), batchId, error] {
        if (!alive.expired()) Acknowledge(batchId, error);
    });
}

void InMemoryPageTransport::AcknowledgePending() {
    // Taken out first, since the receiver may send new batches while it handles an
    // acknowledgement; those join a fresh list and wait for the next call.
    auto pending = std::move(pendingAcknowledgements_);
    pendingAcknowledgements_.clear();
    for (const auto& [batchId, error] : pending) Acknowledge(batchId, error);
}

void InMemoryPageTransport::Acknowledge(std::uint64_t batchId, const std::string& error) {
    std::string message = R"({"k":"ack","id":)" + std::to_string(batchId);
    if (!error.empty()) {
        message += R"(,"error":)";
        AppendJsonString(message, error);
    }
    message += '}';
    SendToRenderer(message);
}

void InMemoryPageTransport::SendMessage(std::string_view message) {
    messages_.emplace_back(message);
    if (message == R"({"k":"error"})") errorBannerShown_ = true;
    if (messageHandler_) messageHandler_(message);
}

void InMemoryPageTransport::SendToRenderer(std::string_view message) {
    if (receiver_) receiver_(message);
}

}  // namespace Velmora::Components::Testing
