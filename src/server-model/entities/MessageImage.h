/*
 * Records the metadata of an image and where it is found; the image bytes are not a member.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Message;

// One image attached to a message.
struct MessageImage {
    std::int32_t MessageImageId = 0;
    std::int32_t MessageId = 0;
    std::optional<std::string> ImageUrl;
    std::optional<std::string> FileName;
    // An empty value is distinct from a size of 0.
    std::optional<std::int64_t> FileSize;
    std::optional<std::string> ContentType;
    DateTime UploadedAt;
    Ref<Models::Message> Message;
};

// A member left out of this list still compiles but is invisible to code that walks the
// description.
BOOST_DESCRIBE_STRUCT(MessageImage, (),
                      (MessageImageId, MessageId, ImageUrl, FileName, FileSize, ContentType,
                       UploadedAt, Message))

}  // namespace Velmora::ServerModel::Models
