#pragma once

#include "components/IRendererTransport.h"

namespace Velmora::Host::Linux {

class WebBridge;

// The component renderer's channel to the real page: each protocol message is one bridge message
// of the renderer kind. Render batches go out with the next display frame, every other message
// at once (after the batches queued before it).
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
};

}  // namespace Velmora::Host::Linux
