/*
 * Maps value generation and delete behaviour to the fixed words used as facet values, so changing
 * a word changes both dumps and reported differences.
 */
#include "server-model/modeling/DeleteBehavior.h"
#include "server-model/modeling/ValueGeneration.h"

namespace Velmora::ServerModel::Modeling {

std::string_view ValueGenerationName(ValueGeneration generation) {
    switch (generation) {
        case ValueGeneration::Never:
            return "never";
        case ValueGeneration::OnAdd:
            return "on-add";
        case ValueGeneration::OnAddOrUpdate:
            return "on-add-or-update";
    }
    // The switch has no default label; a value that matches no case ends up here.
    return "unknown";
}

std::string_view DeleteBehaviorName(DeleteBehavior behavior) {
    switch (behavior) {
        case DeleteBehavior::Cascade:
            return "cascade";
        case DeleteBehavior::NoAction:
            return "no-action";
        case DeleteBehavior::ClientSetNull:
            return "client-set-null";
    }
    return "unknown";
}

}  // namespace Velmora::ServerModel::Modeling
