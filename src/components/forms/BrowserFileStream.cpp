/*
 * Pulls a chosen file's content out of the page as Base64 pieces, one script call per piece.
 * ReadAllAsync loops over ReadAsync until a read gives nothing, so the limit is enforced in one
 * place. Reads share position_, which moves only once a piece has arrived and passed the limit, so
 * they must run one after another.
 */
#include "components/forms/BrowserFileStream.h"

#include <algorithm>
#include <cstring>

#include "components/forms/FileSizeLimitException.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/JSDisconnectedException.h"
#include "runtime/text/Base64.h"

namespace Velmora::Components {

BrowserFileStream::BrowserFileStream(std::weak_ptr<IJSRuntime> runtime, ElementReference input,
                                     std::size_t fileIndex, std::int64_t size,
                                     std::int64_t maximumSize)
    : runtime_(std::move(runtime)),
      input_(input),
      fileIndex_(fileIndex),
      size_(size),
      maximumSize_(maximumSize) {}

Runtime::Task<std::size_t> BrowserFileStream::ReadAsync(std::span<std::uint8_t> buffer,
                                                        Runtime::CancellationToken token) {
    if (buffer.empty()) co_return 0;
    // The locked pointer keeps the runtime alive across the await below.
    auto runtime = runtime_.lock();
    if (!runtime) throw JSDisconnectedException();
    // Ask for one byte past the limit, so a file that grew is caught.
    std::int64_t wanted = std::min<std::int64_t>({static_cast<std::int64_t>(buffer.size()),
                                                  static_cast<std::int64_t>(PieceSize),
                                                  maximumSize_ + 1 - position_});
    // A successful read never leaves position_ past the maximum, so only a negative maximum gets
    // here.
    if (wanted <= 0) throw FileSizeLimitException(position_ + 1, maximumSize_);
    std::string text = co_await runtime->InvokeAsync<std::string>(
        InteropProtocol::ReadFileFunction, token, input_, fileIndex_, position_, wanted);
    std::vector<std::uint8_t> bytes = Runtime::Base64::Decode(text);
    // Cutting a longer answer to wanted, which is at most buffer.size(), keeps the copy below
    // inside the buffer.
    if (static_cast<std::int64_t>(bytes.size()) > wanted)
        bytes.resize(static_cast<std::size_t>(wanted));
    // With a maximum of 10 and position_ at 8, up to 3 bytes are asked for: 2 bring the position
    // to 10 and pass, 3 make 11 and throw.
    if (position_ + static_cast<std::int64_t>(bytes.size()) > maximumSize_) {
        throw FileSizeLimitException(position_ + static_cast<std::int64_t>(bytes.size()),
                                     maximumSize_);
    }
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    position_ += static_cast<std::int64_t>(bytes.size());
    co_return bytes.size();
}

Runtime::Task<std::vector<std::uint8_t>> BrowserFileStream::ReadAllAsync(
    Runtime::CancellationToken token) {
    std::vector<std::uint8_t> content;
    content.reserve(
        static_cast<std::size_t>(std::clamp<std::int64_t>(size_ - position_, 0, maximumSize_)));
    std::vector<std::uint8_t> piece(PieceSize);
    while (true) {
        std::size_t read = co_await ReadAsync(piece, token);
        // A short read does not end the loop, and size_ only sizes the reserve.
        if (read == 0) break;
        content.insert(content.end(), piece.begin(), piece.begin() + static_cast<long>(read));
    }
    co_return content;
}

}  // namespace Velmora::Components
