#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace Velmora::Components {

// The channel between the renderer and the page script (the web view's bridge in the client,
// an in-memory document in tests). Every message is one JSON object whose "k" member names its
// kind; see docs/component-protocol.md. Messages reach the other side in the order they were
// sent.
class IRendererTransport {
public:
    using Receiver = std::function<void(std::string_view message)>;

    virtual ~IRendererTransport() = default;

    // Delivers a render batch ({"k":"batch","id":batchId,...}); the page acknowledges it with
    // {"k":"ack","id":batchId} once applied.
    virtual void SendBatch(std::uint64_t batchId, std::string_view message) = 0;

    // Delivers any other message (error banner, script interop).
    virtual void SendMessage(std::string_view message) = 0;

    // The renderer installs the function that receives the page's messages (an empty function
    // when it goes away). Call it on the renderer's dispatcher thread; a call from another
    // thread is posted there.
    virtual void SetReceiver(Receiver receiver) = 0;
};

}  // namespace Velmora::Components
