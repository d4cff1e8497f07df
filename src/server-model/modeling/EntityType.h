#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server-model/modeling/ForeignKey.h"
#include "server-model/modeling/Index.h"
#include "server-model/modeling/Key.h"
#include "server-model/modeling/Navigation.h"
#include "server-model/modeling/Property.h"

namespace Velmora::ServerModel::Modeling {

// The value a newly constructed entity gives one of its scalar properties, where that value is
// not the type's zero (0, false, null).
struct ConstructionDefault {
    std::string Property;
    ConstantValue Value;
};

// One entity type and the table it maps to. Properties and navigations stand in the entity's
// declaration order; indexes and foreign keys in the order they were configured.
struct EntityType {
    std::string Name;
    std::optional<std::string> EntitySetName;
    std::string TableName;  // resolved when the model is built
    std::optional<int> ConfigurationStep;
    std::vector<Property> Properties;
    std::vector<Navigation> Navigations;
    std::optional<Key> PrimaryKey;
    std::vector<Index> Indexes;
    std::vector<ForeignKey> ForeignKeys;
    std::vector<ConstructionDefault> ConstructionDefaults;

    const Property* FindProperty(std::string_view name) const;
    Property* FindProperty(std::string_view name);
    const Property& GetProperty(std::string_view name) const;  // throws ModelError when missing
    Property& GetProperty(std::string_view name);
    const Navigation* FindNavigation(std::string_view name) const;
    const Index* FindIndex(std::string_view name) const;
    // The foreign key whose dependent columns are exactly `properties`.
    const ForeignKey* FindForeignKey(const std::vector<std::string>& properties) const;

    bool IsKeyProperty(std::string_view property) const;
    bool IsIndexed(std::string_view property) const;
    bool IsForeignKeyProperty(std::string_view property) const;
};

}  // namespace Velmora::ServerModel::Modeling
