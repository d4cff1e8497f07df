/*
 * Serves reads from a string by copying from a moving position, handing back tasks that are
 * already complete.
 */
#include "runtime/http/MemoryContentStream.h"

#include <algorithm>
#include <exception>

#include "runtime/tasks/TaskCanceledException.h"

namespace Velmora::Runtime {

Task<std::size_t> MemoryContentStream::ReadAsync(std::span<std::uint8_t> buffer,
                                                 CancellationToken token) {
    if (token.IsCancellationRequested()) {
        return Task<std::size_t>::FromException(std::make_exception_ptr(TaskCanceledException()));
    }
    // The position never passes the size, so the subtraction cannot wrap. Ten bytes read through a
    // 4-byte buffer give 4, 4, 2, then 0.
    const std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, count, buffer.data());
    position_ += count;
    return Task<std::size_t>::FromResult(count);
}

}  // namespace Velmora::Runtime
