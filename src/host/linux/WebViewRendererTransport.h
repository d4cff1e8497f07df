#pragma once

#include "components/IRendererTransport.h"

namespace Velmora::Host::Linux {

class WebBridge;

// The component renderer's channel to the real page: each protocol message is one bridge message
// of the renderer kind. Render batches go out with the next display frame, every other message
// at once (after the batches queued before it). The page's first batch goes out at once too: the
// page shows nothing until it comes, so waiting for a frame only delays the first paint. Batches
// travel as JSON text in a string, other messages as the JSON itself.
class WebViewRendererTransport : public Components::IRendererTransport {
public:
    explicit WebViewRendererTransport(WebBridge& bridge);
    ~WebViewRendererTransport() override;
    WebViewRendererTransport(const WebViewRendererTransport&) = delete;
    WebViewRendererTransport& operator=(const WebViewRendererTransport&) = delete;

    void SendBatch(std::uint64_t batchId, std::string_view message) override;
    void SendMessage(std::string_view message) override;
    void SetReceiver(Receiver receiver) override;

private:
    WebBridge& bridge_;
    bool firstBatchSent_ = false;
};

}  // namespace Velmora::Host::Linux
