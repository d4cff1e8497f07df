#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/IRendererTransport.h"
#include "components/testing/DomDocument.h"
#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Components::Testing {

// The page of the test renderer: applies each batch to a DomDocument when it is sent and
// acknowledges it through the dispatcher, as the real page does once it has applied it. Other
// messages are recorded and passed to a handler a test may install (the fake script page).
class InMemoryPageTransport : public IRendererTransport {
public:
    InMemoryPageTransport(Runtime::Dispatcher& dispatcher, DomDocument& document);
    ~InMemoryPageTransport() override;

    void SendBatch(std::uint64_t batchId, std::string_view message) override;
    void SendMessage(std::string_view message) override;
    void SetReceiver(Receiver receiver) override;

    // Sends a message from the page to the renderer.
    void SendToRenderer(std::string_view message);

    // Holds acknowledgements until AcknowledgePending() (to look at the page between a batch
    // and its after-render hooks).
    void SetManualAcknowledgement(bool manual) { manualAcknowledgement_ = manual; }
    void AcknowledgePending();

    void SetRecordBatches(bool record) { recordBatches_ = record; }
    const std::vector<std::string>& Batches() const { return batches_; }
    const std::vector<std::string>& Messages() const { return messages_; }
    void SetMessageHandler(std::function<void(std::string_view)> handler) {
        messageHandler_ = std::move(handler);
    }
    bool ErrorBannerShown() const { return errorBannerShown_; }

private:
    void Acknowledge(std::uint64_t batchId, const std::string& error);

    Runtime::Dispatcher& dispatcher_;
    DomDocument& document_;
    Receiver receiver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool manualAcknowledgement_ = false;
    bool recordBatches_ = false;
    bool errorBannerShown_ = false;
    std::vector<std::pair<std::uint64_t, std::string>> pendingAcknowledgements_;
    std::vector<std::string> batches_;
    std::vector<std::string> messages_;
    std::function<void(std::string_view)> messageHandler_;
};

}  // namespace Velmora::Components::Testing
