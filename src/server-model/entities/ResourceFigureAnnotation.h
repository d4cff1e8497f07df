#pragma once

#include "server-model/ModelNames.h"
#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct ResourceFigure;

// One generated set of callouts for a figure, by one generator version. A new annotation starts
// with the version text that the column's default also gives.
struct ResourceFigureAnnotation {
    std::int32_t ResourceFigureAnnotationId = 0;
    std::int32_t ResourceFigureId = 0;
    std::optional<std::string> CalloutsJson = std::string(Names::Values::InitialCalloutsJson);
    std::optional<std::string> ModelVersion =
        std::string(Names::Values::DefaultCalloutModelVersion);
    DateTime GeneratedAt;
    Ref<Models::ResourceFigure> ResourceFigure;
};

BOOST_DESCRIBE_STRUCT(ResourceFigureAnnotation, (),
                      (ResourceFigureAnnotationId, ResourceFigureId, CalloutsJson, ModelVersion,
                       GeneratedAt, ResourceFigure))

}  // namespace Velmora::ServerModel::Models
