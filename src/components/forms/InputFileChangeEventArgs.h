#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "components/forms/BrowserFile.h"

namespace Velmora::Components {

// The files chosen in an InputFile.
struct InputFileChangeEventArgs {
    std::vector<std::shared_ptr<const BrowserFile>> Files;

    std::size_t FileCount() const { return Files.size(); }
    // The first file, or nullptr when none was chosen.
    std::shared_ptr<const BrowserFile> File() const {
        return Files.empty() ? nullptr : Files.front();
    }
    // Every file; throws std::invalid_argument when more than `maximum` were chosen.
    const std::vector<std::shared_ptr<const BrowserFile>>& GetMultipleFiles(
        std::size_t maximum = 10) const {
        if (Files.size() > maximum) {
            throw std::invalid_argument("More files were chosen than the " +
                                        std::to_string(maximum) + " allowed");
        }
        return Files;
    }
};

}  // namespace Velmora::Components
