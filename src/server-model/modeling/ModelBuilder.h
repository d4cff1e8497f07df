#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "server-model/modeling/ConstantValue.h"
#include "server-model/modeling/Model.h"
#include "server-model/modeling/ModelAnnotation.h"
#include "server-model/modeling/NamedEntityTypeBuilder.h"

namespace Velmora::ServerModel::Modeling {

template <class T>
class EntityTypeBuilder;

// Builds a model: entity types are registered (by C++ type, or by name for models written out
// whole), configured fluently, and `Build` then applies the modelling conventions and checks
// the result. Typed registration lives in EntityTypeBuilder.h.
class ModelBuilder {
public:
    ModelBuilder& HasAnnotation(std::string name, AnnotationValue value);

    // The entity type called `name`, added at the end of the model when it is new.
    NamedEntityTypeBuilder Entity(std::string_view name);

    // The entity type of T, discovered from its described members when it is new.
    template <class T>
    EntityTypeBuilder<T> Entity();

    // Runs one configuration step: numbers it after the previous step and records the number on
    // the entity type, so that the model keeps the order in which steps were applied.
    template <class T>
    void ApplyConfiguration(void (*step)(EntityTypeBuilder<T>&));

    // Applies the conventions (table names, keys, identity columns, relationships found from
    // navigations, delete behaviours), checks the model and returns it. Throws ModelError.
    Model Build();

    // The model as configured so far, before conventions.
    Model& Metadata() { return model_; }

    // Value generation set by configuration wins over the conventions.
    void MarkGenerationConfigured(std::string_view entity, std::string_view property);
    bool IsGenerationConfigured(std::string_view entity, std::string_view property) const;

    int NextConfigurationStep() { return ++lastStep_; }

private:
    Model model_;
    std::set<std::pair<std::string, std::string>, std::less<>> configuredGeneration_;
    int lastStep_ = 0;
};

}  // namespace Velmora::ServerModel::Modeling
