/*
 * Counts each batch and its bytes, then acknowledges it inside SendBatch itself if a receiver is
 * set.
 */
#include "components/testing/NullPageTransport.h"

#include <string>

namespace Velmora::Components::Testing {

void NullPageTransport::SendBatch(std::uint64_t batchId, std::string_view message) {
    ++batches_;
    bytes_ += message.size();
    if (receiver_) receiver_(R"({"k":"ack","id":)" + std::to_string(batchId) + "}");
}

}  // namespace Velmora::Components::Testing
