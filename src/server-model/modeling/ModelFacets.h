#pragma once

#include <string>
#include <vector>

#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Modeling {

// One configured fact of a model element as text, such as {"max-length", "10"}.
struct Facet {
    std::string Name;
    std::string Value;
};

// The facts of each model element in a fixed order, as text. Only facts that are set appear.
// The dump prints these lists and the comparer compares them, so both always agree on what a
// model states.
class ModelFacets {
public:
    static std::vector<Facet> OfEntity(const EntityType& entity);
    static std::vector<Facet> OfProperty(const Property& property);
    static std::vector<Facet> OfNavigation(const Navigation& navigation);
    static std::vector<Facet> OfKey(const Key& key);
    static std::vector<Facet> OfIndex(const Index& index);
    static std::vector<Facet> OfForeignKey(const ForeignKey& foreignKey);

    // How an index or foreign key is identified across two models: its name when it has one,
    // otherwise its columns (and principal).
    static std::string IndexIdentity(const Index& index);
    static std::string ForeignKeyIdentity(const ForeignKey& foreignKey);

    static std::string ColumnList(const std::vector<std::string>& properties);
};

}  // namespace Velmora::ServerModel::Modeling
