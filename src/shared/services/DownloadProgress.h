#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "shared/services/DownloadState.h"

namespace Velmora::Shared::Services {

// One progress report of an installer download.
struct DownloadProgress {
    DownloadState State{};
    int PercentComplete = 0;  // 0 to 100
    std::int64_t BytesDownloaded = 0;
    std::optional<std::int64_t> TotalBytes;  // when the server announces a size
    std::optional<std::string> ErrorMessage;
    std::optional<std::string> FilePath;  // where the installer was written
};
BOOST_DESCRIBE_STRUCT(DownloadProgress, (),
                      (State, PercentComplete, BytesDownloaded, TotalBytes, ErrorMessage, FilePath))

}  // namespace Velmora::Shared::Services
