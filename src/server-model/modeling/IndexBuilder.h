#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "server-model/modeling/SqlFragment.h"

namespace Velmora::ServerModel::Modeling {

class ModelBuilder;
struct Index;

// Configures one index, addressed by its position among the entity's indexes.
class IndexBuilder {
public:
    IndexBuilder(ModelBuilder& builder, std::string entity, std::size_t position);

    IndexBuilder& IsUnique(bool unique = true);
    IndexBuilder& HasDatabaseName(std::string_view name);
    IndexBuilder& HasFilter(SqlFragment filter);
    // One flag per column, in column order (ModelError when the count differs).
    IndexBuilder& IsDescending(std::vector<bool> descending);
    template <class... Flags>
    IndexBuilder& IsDescending(Flags... descending) {
        return IsDescending(std::vector<bool>{static_cast<bool>(descending)...});
    }

private:
    Index& Target();

    ModelBuilder& builder_;
    std::string entity_;
    std::size_t position_;
};

}  // namespace Velmora::ServerModel::Modeling
