#pragma once

#include <string>

#include "runtime/http/HttpContentStream.h"

namespace Velmora::Runtime {

// A stream over bytes already in memory.
class MemoryContentStream : public HttpContentStream {
public:
    explicit MemoryContentStream(std::string bytes) : bytes_(std::move(bytes)) {}

    Task<std::size_t> ReadAsync(std::span<std::uint8_t> buffer, CancellationToken token) override;

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace Velmora::Runtime
