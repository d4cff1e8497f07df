#pragma once

#include <boost/describe/enum.hpp>

namespace Velmora::Shared::Services {

// Phase of an installer download.
enum class DownloadState : int {
    NotStarted = 0,  // initial value; the updater never sets it
    Downloading = 1,
    Completed = 2,       // installer complete, or the browser has opened the address
    Failed = 3,          // the browser fallback itself failed
    Cancelled = 4,       // the caller's cancellation or a time-out
    OpeningBrowser = 5,  // the in-app download failed; the browser fallback begins
};
BOOST_DESCRIBE_ENUM(DownloadState, NotStarted, Downloading, Completed, Failed, Cancelled,
                    OpeningBrowser)

}  // namespace Velmora::Shared::Services
