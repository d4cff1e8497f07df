#pragma once

#include <string_view>
#include <typeinfo>
#include <vector>

#include "server-model/migrations/MigrationBuilder.h"
#include "server-model/migrations/MigrationOperation.h"
#include "server-model/modeling/Model.h"
#include "server-model/modeling/ModelBuilder.h"

namespace Velmora::ServerModel::Migrations {

// One step of a schema's history. A migration holds no state: its identifier
// orders the chain, Up states the operations that bring a database from the
// previous migration's target model to this one's, Down those that bring it
// back, and BuildTargetModel declares the whole model after the step, written
// out in full rather than derived from the operations.
class Migration {
public:
    virtual ~Migration() = default;

    // "<yyyyMMddHHmmss>_<Name>": sorts in chain order and never changes once
    // recorded.
    virtual std::string_view Id() const = 0;
    std::string_view Name() const;
    // The context type whose schema the migration changes.
    virtual const std::type_info& ContextType() const = 0;

    std::vector<MigrationOperation> UpOperations() const;
    std::vector<MigrationOperation> DownOperations() const;
    // The target model, built (conventions applied and checked).
    Modeling::Model TargetModel() const;

protected:
    Migration() = default;

    virtual void Up(MigrationBuilder& builder) const = 0;
    virtual void Down(MigrationBuilder& builder) const = 0;
    virtual void BuildTargetModel(Modeling::ModelBuilder& builder) const = 0;
};

}  // namespace Velmora::ServerModel::Migrations
