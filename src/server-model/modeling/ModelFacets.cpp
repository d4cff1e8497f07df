/*
 * Flattens each kind of model element into an ordered list of name and value texts, the common
 * form that the dumper prints and the comparer matches by name. Optional facts are mostly left out
 * when unset, so absence itself carries meaning. Facet order fixes the order within a dump line,
 * and a new fact stays invisible to both readers until it gets a facet here.
 */
#include "server-model/modeling/ModelFacets.h"

namespace Velmora::ServerModel::Modeling {
namespace {

// The value is evaluated before the call even when the condition is false, so an argument must not
// dereference an empty optional. That is why Identity, DefaultValue and OnDelete are handled with
// plain ifs.
void AddIf(std::vector<Facet>& facets, bool condition, std::string name, std::string value) {
    if (condition) facets.push_back({std::move(name), std::move(value)});
}

template <class T>
void AddOptional(std::vector<Facet>& facets, const std::optional<T>& value, std::string name) {
    if (!value) return;
    // The branch is chosen at compile time, so each type needs only its own conversion; a type
    // that is neither string nor SqlFragment must be accepted by std::to_string.
    if constexpr (std::is_same_v<T, std::string>) {
        facets.push_back({std::move(name), *value});
    } else if constexpr (std::is_same_v<T, SqlFragment>) {
        facets.push_back({std::move(name), value->ToString()});
    } else {
        facets.push_back({std::move(name), std::to_string(*value)});
    }
}

}  // namespace

// A and B give "(A, B)", and an empty list gives "()". The text also serves as the identity of
// unnamed indexes, so a change of format changes how they are labelled.
std::string ModelFacets::ColumnList(const std::vector<std::string>& properties) {
    std::string list = "(";
    for (std::size_t i = 0; i < properties.size(); ++i) {
        if (i > 0) list += ", ";
        list += properties[i];
    }
    return list + ")";
}

std::vector<Facet> ModelFacets::OfEntity(const EntityType& entity) {
    std::vector<Facet> facets;
    AddOptional(facets, entity.EntitySetName, "set");
    facets.push_back({"table", entity.TableName});
    AddOptional(facets, entity.ConfigurationStep, "configuration-step");
    return facets;
}

std::vector<Facet> ModelFacets::OfProperty(const Property& property) {
    std::vector<Facet> facets;
    facets.push_back({"kind", std::string(ValueKindName(property.Kind))});
    facets.push_back({"null", property.IsNullable ? "optional" : "required"});
    // The column name is mentioned only when it differs from the property's name.
    AddIf(facets, property.ColumnName != property.Name, "column", property.ColumnName);
    AddOptional(facets, property.ColumnType, "column-type");
    AddOptional(facets, property.MaxLength, "max-length");
    AddOptional(facets, property.Precision, "precision");
    AddOptional(facets, property.Scale, "scale");
    AddIf(facets, property.IsConcurrencyToken, "concurrency-token", "yes");
    AddIf(facets, property.IsRowVersion, "row-version", "yes");
    AddIf(facets, property.Generated != ValueGeneration::Never, "generated",
          std::string(ValueGenerationName(property.Generated)));
    if (property.Identity) {
        // Seed and increment share one facet: seed 1000 with increment 5 gives "(1000, 5)".
        facets.push_back({"identity", "(" + std::to_string(property.Identity->Seed) + ", " +
                                          std::to_string(property.Identity->Increment) + ")"});
    }
    if (property.DefaultValue) facets.push_back({"default", DisplayText(*property.DefaultValue)});
    AddOptional(facets, property.DefaultValueSql, "default-sql");
    AddOptional(facets, property.DefaultConstraintName, "default-name");
    return facets;
}

std::vector<Facet> ModelFacets::OfNavigation(const Navigation& navigation) {
    return {{"target", navigation.TargetEntity},
            {"shape", navigation.IsCollection ? "collection" : "reference"}};
}

std::vector<Facet> ModelFacets::OfKey(const Key& key) {
    std::vector<Facet> facets{{"columns", ColumnList(key.Properties)}};
    // The name is a facet here because a key has no identity in the dump or the comparison, unlike
    // an index or a foreign key.
    AddOptional(facets, key.Name, "name");
    return facets;
}

std::vector<Facet> ModelFacets::OfIndex(const Index& index) {
    std::string columns = "(";
    for (std::size_t i = 0; i < index.Properties.size(); ++i) {
        if (i > 0) columns += ", ";
        // The direction is written into the column text, as in "(ThreadId, CreatedAt desc)", so a
        // changed direction shows up as a difference in columns.
        columns += index.Properties[i] + (index.IsDescending(i) ? " desc" : "");
    }
    std::vector<Facet> facets{{"columns", columns + ")"}};
    AddIf(facets, index.IsUnique, "unique", "yes");
    AddOptional(facets, index.Filter, "filter");
    return facets;  // the name is the index's identity
}

// The principal key and a defaulted delete behaviour are filled in by the conventions, so a model
// read before they run may show "()" and no on-delete.
std::vector<Facet> ModelFacets::OfForeignKey(const ForeignKey& foreignKey) {
    std::vector<Facet> facets{{"columns", ColumnList(foreignKey.Properties)},
                              {"principal", foreignKey.PrincipalEntity},
                              {"principal-key", ColumnList(foreignKey.PrincipalKey)}};
    AddOptional(facets, foreignKey.DependentNavigation, "navigation");
    AddOptional(facets, foreignKey.PrincipalNavigation, "inverse");
    AddIf(facets, foreignKey.IsUnique, "one-to-one", "yes");
    facets.push_back({"null", foreignKey.IsRequired ? "required" : "optional"});
    if (foreignKey.OnDelete) {
        facets.push_back({"on-delete", std::string(DeleteBehaviorName(*foreignKey.OnDelete))});
    }
    return facets;  // the name is the foreign key's identity
}

std::string ModelFacets::IndexIdentity(const Index& index) {
    return index.Name ? *index.Name : ColumnList(index.Properties);
}

// Unnamed, a foreign key over AuthorId is identified as "(AuthorId) -> User"; the principal keeps
// apart two foreign keys that use the same columns for different entities.
std::string ModelFacets::ForeignKeyIdentity(const ForeignKey& foreignKey) {
    return foreignKey.Name
               ? *foreignKey.Name
               : ColumnList(foreignKey.Properties) + " -> " + foreignKey.PrincipalEntity;
}

}  // namespace Velmora::ServerModel::Modeling
