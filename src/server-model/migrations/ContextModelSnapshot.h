#pragma once

#include <typeinfo>

#include "server-model/migrations/ModelSnapshot.h"

namespace Velmora::ServerModel::Migrations {

// The current model of the context type TContext.
template <class TContext>
class ContextModelSnapshot : public ModelSnapshot {
public:
    const std::type_info& ContextType() const final { return typeid(TContext); }
};

}  // namespace Velmora::ServerModel::Migrations
