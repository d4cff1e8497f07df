#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Services {

// Answer of the version check. A new result means no update, with empty texts.
struct UpdateCheckResult {
    bool UpdateAvailable = false;
    std::string LatestVersion;
    std::string CurrentVersion;
    std::string DownloadUrl;
    std::string ReleaseNotes;
    bool IsMandatory = false;
    std::string MinSupportedVersion;
};
BOOST_DESCRIBE_STRUCT(UpdateCheckResult, (),
                      (UpdateAvailable, LatestVersion, CurrentVersion, DownloadUrl, ReleaseNotes,
                       IsMandatory, MinSupportedVersion))

}  // namespace Velmora::Shared::Services
