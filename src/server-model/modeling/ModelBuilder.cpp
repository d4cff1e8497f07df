/*
 * Collects a model by entity name and completes it in place by running the conventions over it. A
 * set of entity and property name pairs, filled during configuration, tells the conventions which
 * value generation settings they must leave alone.
 */
#include "server-model/modeling/ModelBuilder.h"

#include <utility>

#include "server-model/modeling/ModelConventions.h"

namespace Velmora::ServerModel::Modeling {

ModelBuilder& ModelBuilder::HasAnnotation(std::string name, AnnotationValue value) {
    // A repeated name replaces the value where it stands, so names stay unique and keep their
    // first position.
    for (auto& annotation : model_.Annotations) {
        if (annotation.Name == name) {
            annotation.Value = std::move(value);
            return *this;
        }
    }
    model_.Annotations.push_back({std::move(name), std::move(value)});
    return *this;
}

NamedEntityTypeBuilder ModelBuilder::Entity(std::string_view name) {
    if (!model_.FindEntity(name)) {
        EntityType entity;
        entity.Name = name;
        model_.EntityTypes.push_back(std::move(entity));
    }
    return NamedEntityTypeBuilder(*this, std::string(name));
}

Model ModelBuilder::Build() {
    // The conventions edit model_ itself, so Metadata() shows their results afterwards; the caller
    // receives a copy.
    ModelConventions::Apply(model_, [this](std::string_view entity, std::string_view property) {
        return IsGenerationConfigured(entity, property);
    });
    return model_;
}

void ModelBuilder::MarkGenerationConfigured(std::string_view entity, std::string_view property) {
    configuredGeneration_.emplace(std::string(entity), std::string(property));
}

bool ModelBuilder::IsGenerationConfigured(std::string_view entity,
                                          std::string_view property) const {
    return configuredGeneration_.contains(std::pair{std::string(entity), std::string(property)});
}

}  // namespace Velmora::ServerModel::Modeling
