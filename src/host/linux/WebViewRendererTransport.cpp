#include "host/linux/WebViewRendererTransport.h"

#include "host/linux/BridgeNames.h"
#include "host/linux/WebBridge.h"

namespace Velmora::Host::Linux {

namespace {
const std::string kKind(BridgeNames::RendererKind);
}

WebViewRendererTransport::WebViewRendererTransport(WebBridge& bridge) : bridge_(bridge) {}

WebViewRendererTransport::~WebViewRendererTransport() {
    bridge_.SetHandler(kKind, nullptr);
}

void WebViewRendererTransport::SendBatch(std::uint64_t, std::string_view message) {
    if (firstBatchSent_) {
        bridge_.Send(kKind, std::string(message));
        return;
    }
    firstBatchSent_ = true;
    bridge_.SendNow(kKind, std::string(message));
}

// Script calls, callback replies and acknowledgements are awaited by someone: they do not wait
// for the frame clock.
void WebViewRendererTransport::SendMessage(std::string_view message) {
    bridge_.SendNow(kKind, std::string(message));
}

void WebViewRendererTransport::SetReceiver(Receiver receiver) {
    if (!receiver) {
        bridge_.SetHandler(kKind, nullptr);
        return;
    }
    bridge_.SetHandler(kKind, [receiver = std::move(receiver)](std::string payload) {
        receiver(payload);
        return Runtime::Task<std::string>::FromResult(std::string());
    });
}

}  // namespace Velmora::Host::Linux
