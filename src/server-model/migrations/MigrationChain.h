#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "server-model/migrations/Migration.h"

namespace Velmora::ServerModel::Migrations {

// The ordered migrations of one context. The constructor checks that every
// identifier has the form "<14-digit UTC time stamp>_<Name>" and that they
// strictly increase, so that list order, identifier order and the order of a
// history table's rows all agree.
class MigrationChain {
public:
    explicit MigrationChain(std::vector<std::unique_ptr<Migration>> migrations);  // MigrationError

    std::size_t Size() const { return migrations_.size(); }
    const Migration& At(std::size_t index) const { return *migrations_.at(index); }
    std::optional<std::size_t> IndexOf(std::string_view id) const;
    // The index of `id`, or MigrationError naming the unknown identifier.
    std::size_t RequireIndex(std::string_view id) const;

    // The model a database has before migration `index` runs: the previous
    // migration's target model, or an empty model before the first.
    Modeling::Model ModelBefore(std::size_t index) const;

    static bool IsWellFormedId(std::string_view id);

private:
    std::vector<std::unique_ptr<Migration>> migrations_;
};

}  // namespace Velmora::ServerModel::Migrations
