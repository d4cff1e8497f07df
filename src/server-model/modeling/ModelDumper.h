#pragma once

#include <string>

#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Modeling {

// The canonical text of a model, in declaration order: the annotations, then each entity type
// with its facts, properties, navigations, key, indexes, foreign keys and construction defaults,
// one element per line. Two models that state the same facts in the same order dump the same.
class ModelDumper {
public:
    static std::string Dump(const Model& model);
    static std::string DumpEntity(const EntityType& entity);
};

}  // namespace Velmora::ServerModel::Modeling
