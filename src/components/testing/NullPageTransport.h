#pragma once

#include <cstdint>
#include <string_view>

#include "components/IRendererTransport.h"

namespace Velmora::Components::Testing {

// A page that applies nothing and acknowledges every batch at once; it counts what it was sent
// (the benchmarks measure the renderer alone with it).
class NullPageTransport : public IRendererTransport {
public:
    void SendBatch(std::uint64_t batchId, std::string_view message) override;
    void SendMessage(std::string_view) override {}
    void SetReceiver(Receiver receiver) override { receiver_ = std::move(receiver); }

    std::uint64_t BatchCount() const { return batches_; }
    std::uint64_t BytesSent() const { return bytes_; }
    void ResetCounters() { batches_ = bytes_ = 0; }

private:
    Receiver receiver_;
    std::uint64_t batches_ = 0;
    std::uint64_t bytes_ = 0;
};

}  // namespace Velmora::Components::Testing
