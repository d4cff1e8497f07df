#include "host/linux/WebViewRendererTransport.h"

#include "components/PatchWriter.h"
#include "host/linux/BridgeNames.h"
#include "host/linux/WebBridge.h"

namespace Velmora::Host::Linux {

namespace {
const std::string kKind(BridgeNames::RendererKind);

// A batch as a JSON string: the page's script parser only scans a string literal, and the page
// reads it with JSON.parse. Both are far cheaper for a large batch than the script parser
// compiling it as an object literal.
std::string AsStringLiteral(std::string_view message) {
    std::string literal;
    literal.reserve(message.size() + message.size() / 4 + 2);
    Components::AppendJsonString(literal, message);
    return literal;
}
}  // namespace

WebViewRendererTransport::WebViewRendererTransport(WebBridge& bridge) : bridge_(bridge) {}

WebViewRendererTransport::~WebViewRendererTransport() {
    bridge_.SetHandler(kKind, nullptr);
}

void WebViewRendererTransport::SendBatch(std::uint64_t, std::string_view message) {
    if (firstBatchSent_) {
        bridge_.Send(kKind, AsStringLiteral(message));
        return;
    }
    firstBatchSent_ = true;
    bridge_.SendNow(kKind, AsStringLiteral(message));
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
