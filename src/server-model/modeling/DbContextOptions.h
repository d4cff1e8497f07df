#pragma once

#include <string>

namespace Velmora::ServerModel::Modeling {

// What a host supplies to open a database context: the database provider and the connection.
// The model itself never reads them.
struct DbContextOptionsBase {
    std::string Provider;
    std::string ConnectionString;
};

// The options typed for one context, so that one context's options cannot open another.
template <class TContext>
struct DbContextOptions : DbContextOptionsBase {};

}  // namespace Velmora::ServerModel::Modeling
