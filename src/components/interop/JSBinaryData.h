#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Components {

// Bytes handed to a script function as one argument (a document of hundreds of MB). They are
// not written into the call: the host serves them at an address the page fetches once, and the
// function receives a Uint8Array.
struct JSBinaryData {
    std::shared_ptr<const std::vector<std::uint8_t>> Bytes;
    std::string ContentType = "application/octet-stream";

    JSBinaryData() = default;
    explicit JSBinaryData(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                          std::string contentType = "application/octet-stream")
        : Bytes(std::move(bytes)), ContentType(std::move(contentType)) {}
    explicit JSBinaryData(std::vector<std::uint8_t> bytes,
                          std::string contentType = "application/octet-stream")
        : Bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))),
          ContentType(std::move(contentType)) {}

    std::size_t Size() const { return Bytes ? Bytes->size() : 0; }
};

}  // namespace Velmora::Components
