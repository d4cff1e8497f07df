#pragma once

#include <functional>
#include <string_view>

#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Modeling {

// The modelling rules applied when a model is built, followed by the checks that every model must
// pass. The rules fill in only what configuration left open:
// - a table takes its entity set's name (or the entity's name);
// - the key is the property named after the entity followed by "Id", or "Id";
// - a key of one integer property is an identity column, unless configured otherwise;
// - a property with a database default is generated on insert;
// - a reference navigation that no configuration covers pairs with the principal's collection of
//   this entity (when there is one) over the property named after the navigation followed by
//   "Id", or after the principal's key;
// - a relationship whose delete behaviour is not stated cascades when its foreign key is required
//   and takes no action when it is optional.
class ModelConventions {
public:
    using GenerationConfigured =
        std::function<bool(std::string_view entity, std::string_view property)>;

    // Throws ModelError on the first fault (missing key, unknown property or entity, mismatched
    // foreign key, navigation without relationship, duplicate table or constraint name).
    static void Apply(Model& model, const GenerationConfigured& generationConfigured);

private:
    static void ApplyTableNames(Model& model);
    static void ApplyKeys(Model& model);
    static void ApplyValueGeneration(Model& model, const GenerationConfigured& configured);
    static void AddRelationshipsFromNavigations(Model& model);
    static void ResolveForeignKeys(Model& model);
    static void CheckNavigationsCovered(const Model& model);
    static void CheckNames(const Model& model);
};

}  // namespace Velmora::ServerModel::Modeling
