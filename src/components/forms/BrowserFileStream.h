#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "components/ElementReference.h"
#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

class IJSRuntime;

// Reads one chosen file's content from the page, piece by piece. It fails with
// FileSizeLimitException as soon as more than its maximum would be read (the page may hold a
// file that has grown since it was chosen).
class BrowserFileStream {
public:
    static constexpr std::size_t PieceSize = 512 * 1024;

    BrowserFileStream(std::weak_ptr<IJSRuntime> runtime, ElementReference input,
                      std::size_t fileIndex, std::int64_t size, std::int64_t maximumSize);

    std::int64_t Length() const { return size_; }
    std::int64_t Position() const { return position_; }

    // Reads at most buffer.size() bytes; 0 at the end. The buffer must stay alive until the task
    // completes.
    Runtime::Task<std::size_t> ReadAsync(std::span<std::uint8_t> buffer,
                                         Runtime::CancellationToken token = {});
    // The rest of the content.
    Runtime::Task<std::vector<std::uint8_t>> ReadAllAsync(Runtime::CancellationToken token = {});

private:
    std::weak_ptr<IJSRuntime> runtime_;
    ElementReference input_;
    std::size_t fileIndex_;
    std::int64_t size_;
    std::int64_t maximumSize_;
    std::int64_t position_ = 0;
};

}  // namespace Velmora::Components
