#pragma once

#include <string>
#include <vector>

namespace Velmora::ServerModel::Migrations {

// The one database connection a migration engine works through. Both calls
// throw when the database refuses the statement; the engine keeps to one
// session, so transactions and the migration lock hold across calls.
class IMigrationConnection {
public:
    virtual ~IMigrationConnection() = default;

    virtual void Execute(const std::string& sql) = 0;
    // The first column of every row, as text (null as the empty text).
    virtual std::vector<std::string> QueryFirstColumn(const std::string& sql) = 0;
};

}  // namespace Velmora::ServerModel::Migrations
