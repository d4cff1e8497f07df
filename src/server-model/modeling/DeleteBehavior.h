#pragma once

#include <string_view>

namespace Velmora::ServerModel::Modeling {

// What deleting a principal row does to its dependents.
enum class DeleteBehavior {
    Cascade,        // the database deletes the dependents
    NoAction,       // the database refuses the delete while dependents exist
    ClientSetNull,  // in the database the same as NoAction; the data layer clears optional keys
};

std::string_view DeleteBehaviorName(DeleteBehavior behavior);

}  // namespace Velmora::ServerModel::Modeling
