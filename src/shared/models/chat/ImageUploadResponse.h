#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <vector>

#include "runtime/text/DateTime.h"
#include "shared/models/gamification/BadgeEarnedResult.h"

namespace Velmora::Shared::Models::Chat {

// Answer of an image upload; the upload service also makes one to report a local failure.
struct ImageUploadResponse {
    std::string ImageUrl;  // where the server keeps the image
    std::string FileName;
    Runtime::DateTime UploadedAt;
    bool Success = false;
    std::optional<std::string> ErrorMessage;
    std::optional<std::vector<Gamification::BadgeEarnedResult>> NewBadges;
};
BOOST_DESCRIBE_STRUCT(ImageUploadResponse, (),
                      (ImageUrl, FileName, UploadedAt, Success, ErrorMessage, NewBadges))

}  // namespace Velmora::Shared::Models::Chat
