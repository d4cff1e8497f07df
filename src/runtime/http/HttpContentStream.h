#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

// The body of a content read piece by piece, by one reader at a time.
class HttpContentStream {
public:
    virtual ~HttpContentStream() = default;

    // Reads what has arrived, at most buffer.size() bytes, waiting until at least one byte is
    // there; completes with 0 at the end of the body. The buffer must stay alive until the task
    // completes. Cancelling the token fails the read with TaskCanceledException.
    virtual Task<std::size_t> ReadAsync(std::span<std::uint8_t> buffer,
                                        CancellationToken token = {}) = 0;
};

}  // namespace Velmora::Runtime
