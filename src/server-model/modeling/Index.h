#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server-model/modeling/SqlFragment.h"

namespace Velmora::ServerModel::Modeling {

// A database index. Indexes are told apart by name: two may cover the same columns.
struct Index {
    std::optional<std::string> Name;  // empty: the default name derived from table and columns
    std::vector<std::string> Properties;
    std::vector<bool> Descending;  // one flag per property; empty means all ascending
    bool IsUnique = false;
    std::optional<SqlFragment> Filter;

    bool IsDescending(std::size_t column) const {
        return column < Descending.size() && Descending[column];
    }
};

}  // namespace Velmora::ServerModel::Modeling
