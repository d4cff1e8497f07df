#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/PageMessage.h"
#include "components/interop/BinaryDataRegistry.h"
#include "components/interop/JSRuntimeBase.h"
#include "runtime/di/ServiceDependencies.h"

namespace Velmora::Components {

class Renderer;

// The script runtime of the page the renderer draws: calls and callbacks travel as renderer
// messages (docs/component-protocol.md, "Script interop"). The host attaches it to the page's
// renderer once both exist, and disconnects it before the renderer goes away or the page
// reloads; calls before attaching or after disconnecting fail with JSDisconnectedException.
class PageJSRuntime final : public JSRuntimeBase {
public:
    using Dependencies = Runtime::ServiceDependencies<BinaryDataRegistry>;

    explicit PageJSRuntime(std::shared_ptr<BinaryDataRegistry> binaryData);
    ~PageJSRuntime() override;

    void Attach(Renderer& renderer);
    void Disconnect();
    bool IsConnected() const { return renderer_.load() != nullptr; }

    std::string RegisterBinary(const JSBinaryData& data) override;
    void ReleaseBinary(const std::string& address) override;

protected:
    void BeginInvoke(std::uint64_t callId, const JSInvocation& invocation) override;
    void OnCallbackReleased(std::uint64_t callbackId) override;
    Runtime::Task<> OnObjectDisposedAsync(std::uint64_t objectId) override;

private:
    // Sends on the renderer's dispatcher; false when there is no page.
    bool Send(std::string message);
    void HandleCallDone(const PageMessage& message);
    void HandleCallback(const PageMessage& message);
    void HandleCallbacks(const PageMessage& message);
    // Answers the page's callback call `id` once `result` is done.
    void ReplyWhenDone(std::uint64_t id, Runtime::Task<boost::json::value> result);

    std::shared_ptr<BinaryDataRegistry> binaryData_;
    std::atomic<Renderer*> renderer_{nullptr};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Velmora::Components
