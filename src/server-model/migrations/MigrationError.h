#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::ServerModel::Migrations {

// A migration that cannot be stated, replayed, turned into SQL or applied: a
// malformed chain, an operation on a table or column that is not there, an
// argument a generator cannot express, or a database that refused a statement
// (the message then names the migration and the cause).
class MigrationError : public std::runtime_error {
public:
    explicit MigrationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::ServerModel::Migrations
