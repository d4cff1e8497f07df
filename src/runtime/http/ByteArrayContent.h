/*
 * Keeps the body as a std::string, the form Serialize returns, whichever constructor supplied it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/http/HttpContent.h"

namespace Velmora::Runtime {

// A body of bytes held in memory.
class ByteArrayContent : public HttpContent {
public:
    explicit ByteArrayContent(const std::vector<std::uint8_t>& bytes)
        : bytes_(bytes.begin(), bytes.end()) {}
    explicit ByteArrayContent(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    // Returns a copy, so the content can be serialized repeatedly.
    std::string Serialize() const override { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace Velmora::Runtime
