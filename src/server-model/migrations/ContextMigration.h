#pragma once

#include <typeinfo>

#include "server-model/migrations/Migration.h"

namespace Velmora::ServerModel::Migrations {

// A migration of the schema of the context type TContext.
template <class TContext>
class ContextMigration : public Migration {
public:
    const std::type_info& ContextType() const final { return typeid(TContext); }
};

}  // namespace Velmora::ServerModel::Migrations
