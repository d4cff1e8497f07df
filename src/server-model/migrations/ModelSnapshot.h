#pragma once

#include <typeinfo>

#include "server-model/modeling/Model.h"
#include "server-model/modeling/ModelBuilder.h"

namespace Velmora::ServerModel::Migrations {

// The current model of a context whose schema a migration chain maintains: the
// complete description of the schema after the last change, against which the
// next change is worked out.
class ModelSnapshot {
public:
    virtual ~ModelSnapshot() = default;

    // The context type whose model this is.
    virtual const std::type_info& ContextType() const = 0;

    // The model, built (conventions applied and checked).
    Modeling::Model GetModel() const {
        Modeling::ModelBuilder builder;
        BuildModel(builder);
        return builder.Build();
    }

protected:
    ModelSnapshot() = default;

    virtual void BuildModel(Modeling::ModelBuilder& builder) const = 0;
};

}  // namespace Velmora::ServerModel::Migrations
