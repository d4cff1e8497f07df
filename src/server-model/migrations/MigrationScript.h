#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "server-model/migrations/IMigrationSqlGenerator.h"
#include "server-model/migrations/MigrationChain.h"

namespace Velmora::ServerModel::Migrations {

// The commands that apply or revert one migration of a chain as one
// transaction: begin, the operations, the history row recorded or removed,
// commit. The engine runs exactly these.
class MigrationScript {
public:
    static std::vector<std::string> Up(const MigrationChain& chain, std::size_t index,
                                       const IMigrationSqlGenerator& generator);
    static std::vector<std::string> Down(const MigrationChain& chain, std::size_t index,
                                         const IMigrationSqlGenerator& generator);

    // The product-version annotation of a model, or the empty text when it has
    // none.
    static std::string ProductVersionOf(const Modeling::Model& model);
};

}  // namespace Velmora::ServerModel::Migrations
