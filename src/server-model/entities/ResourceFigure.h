#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Resource;

// One figure found on a page of a library document. Its relationship to the document follows
// from the navigation alone (no inverse collection on Resource).
struct ResourceFigure {
    std::int32_t ResourceFigureId = 0;
    std::int32_t ResourceId = 0;
    std::int32_t PageNumber = 0;
    std::optional<std::string> ImageUrl = "";
    std::optional<std::string> FigureType;
    std::optional<std::string> Description;
    std::optional<std::string> ArticleTitle;
    std::optional<std::string> SectionHeading;
    std::optional<std::string> CaptionText;
    DateTime CreatedAt;
    Ref<Models::Resource> Resource;
};

BOOST_DESCRIBE_STRUCT(ResourceFigure, (),
                      (ResourceFigureId, ResourceId, PageNumber, ImageUrl, FigureType, Description,
                       ArticleTitle, SectionHeading, CaptionText, CreatedAt, Resource))

}  // namespace Velmora::ServerModel::Models
