#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "components/BrowserFileInfo.h"
#include "components/ElementReference.h"
#include "components/forms/BrowserFileStream.h"

namespace Velmora::Components {

class IJSRuntime;

// One file chosen in an InputFile: what the page tells about it, and its content on request.
class BrowserFile {
public:
    static constexpr std::int64_t DefaultMaximumSize = 512'000;

    BrowserFile(BrowserFileInfo info, std::weak_ptr<IJSRuntime> runtime, ElementReference input,
                std::size_t index)
        : info_(std::move(info)), runtime_(std::move(runtime)), input_(input), index_(index) {}

    const std::string& Name() const { return info_.Name; }
    std::int64_t Size() const { return info_.Size; }
    const std::string& ContentType() const { return info_.ContentType; }
    std::int64_t LastModified() const { return info_.LastModified; }

    // A reader of the content; throws FileSizeLimitException at once when the file is larger
    // than `maximumSize`, and its reads fail if more than that arrives.
    std::unique_ptr<BrowserFileStream> OpenReadStream(
        std::int64_t maximumSize = DefaultMaximumSize) const;

private:
    BrowserFileInfo info_;
    std::weak_ptr<IJSRuntime> runtime_;
    ElementReference input_;
    std::size_t index_;
};

}  // namespace Velmora::Components
