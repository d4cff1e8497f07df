#pragma once

#include <string>
#include <vector>

#include "server-model/modeling/Model.h"
#include "server-model/modeling/ModelDifference.h"

namespace Velmora::ServerModel::Modeling {

// Compares two models element by element and reports every difference: annotations, entity types,
// and for each entity its facts, properties (each facet), navigations, key, indexes, foreign keys
// and construction defaults. Elements are matched by name (unnamed indexes and foreign keys by
// their columns), so one missing index is one difference, not a cascade of them.
class ModelComparer {
public:
    struct Options {
        // Also report entities and properties that stand in another order.
        bool CompareOrder = true;
    };

    static std::vector<ModelDifference> Compare(const Model& expected, const Model& actual);
    static std::vector<ModelDifference> Compare(const Model& expected, const Model& actual,
                                                const Options& options);

    // All differences, one per line; empty when the models agree.
    static std::string Describe(const std::vector<ModelDifference>& differences);
};

}  // namespace Velmora::ServerModel::Modeling
