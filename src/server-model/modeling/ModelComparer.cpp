/*
 * Walks two models side by side and appends what disagrees to one list. Elements are paired by an
 * identity string, each pair is flattened by ModelFacets into named texts, and those texts are
 * compared, so a fact is noticed only if it has a facet. Paths grow on the way down from entity to
 * element to facet. The order of entities and properties is checked apart from their content.
 */
#include "server-model/modeling/ModelComparer.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "server-model/modeling/ModelFacets.h"

namespace Velmora::ServerModel::Modeling {
namespace {

constexpr const char* kNone = "(none)";

using Differences = std::vector<ModelDifference>;

// Looks up each expected facet in a map of the actual ones and erases it once handled, so what
// remains in the map exists on the actual side only. A max-length of 100 that the actual side
// lacks gives expected 100, actual (none).
void CompareFacets(Differences& out, const std::string& path, const std::vector<Facet>& expected,
                   const std::vector<Facet>& actual) {
    std::map<std::string, std::string> actualByName;
    for (const auto& facet : actual) actualByName[facet.Name] = facet.Value;
    for (const auto& facet : expected) {
        const auto found = actualByName.find(facet.Name);
        const std::string actualValue = found == actualByName.end() ? kNone : found->second;
        if (actualValue != facet.Value)
            out.push_back({path + " / " + facet.Name, facet.Value, actualValue});
        if (found != actualByName.end()) actualByName.erase(found);
    }
    // Goes through the vector again instead of the leftover map, so extra facets are reported in
    // facet order, not alphabetically.
    for (const auto& facet : actual) {
        if (actualByName.contains(facet.Name)) {
            out.push_back({path + " / " + facet.Name, kNone, facet.Value});
        }
    }
}

// Matches the elements of two lists by identity and compares the facets of each pair.
template <class T, class Identity, class Facets>
void CompareLists(Differences& out, const std::string& path, std::string_view element,
                  const std::vector<T>& expected, const std::vector<T>& actual, Identity identity,
                  Facets facets) {
    // A linear search that returns the first match; elements that share an identity are therefore
    // all compared with the same partner.
    auto find = [&](const std::vector<T>& list, const std::string& id) {
        return std::find_if(list.begin(), list.end(),
                            [&](const T& e) { return identity(e) == id; });
    };
    for (const auto& item : expected) {
        const auto id = identity(item);
        const auto itemPath = path + " / " + std::string(element) + " " + id;
        const auto other = find(actual, id);
        if (other == actual.end()) {
            // A missing element is reported once and its facets are not compared, which keeps one
            // lost element to one difference.
            out.push_back({itemPath, "present", "missing"});
        } else {
            CompareFacets(out, itemPath, facets(item), facets(*other));
        }
    }
    for (const auto& item : actual) {
        const auto id = identity(item);
        if (find(expected, id) == expected.end()) {
            out.push_back({path + " / " + std::string(element) + " " + id, "missing", "present"});
        }
    }
}

// Compares the order of the elements that both lists hold.
template <class T, class Identity>
void CompareOrder(Differences& out, const std::string& path, const std::vector<T>& expected,
                  const std::vector<T>& actual, Identity identity) {
    // Reduces both lists to the identities they share before comparing, so an added or removed
    // element does not count as a reordering. Expected A, B, C against actual C, A, D reduces to
    // (A, C) and (C, A), which gives one difference showing both orders.
    std::vector<std::string> expectedIds;
    std::vector<std::string> actualIds;
    for (const auto& item : expected) expectedIds.push_back(identity(item));
    for (const auto& item : actual) actualIds.push_back(identity(item));
    auto common = [](const std::vector<std::string>& from, const std::vector<std::string>& other) {
        std::vector<std::string> kept;
        std::copy_if(from.begin(), from.end(), std::back_inserter(kept), [&](const auto& id) {
            return std::find(other.begin(), other.end(), id) != other.end();
        });
        return ModelFacets::ColumnList(kept);
    };
    const auto expectedOrder = common(expectedIds, actualIds);
    const auto actualOrder = common(actualIds, expectedIds);
    if (expectedOrder != actualOrder) out.push_back({path, expectedOrder, actualOrder});
}

// An absent key becomes an empty facet list, so a key on one side only is reported facet by facet
// against (none).
std::vector<Facet> KeyFacets(const EntityType& entity) {
    return entity.PrimaryKey ? ModelFacets::OfKey(*entity.PrimaryKey) : std::vector<Facet>{};
}

void CompareEntities(Differences& out, const EntityType& expected, const EntityType& actual,
                     const ModelComparer::Options& options) {
    const auto path = "entity " + expected.Name;
    CompareFacets(out, path, ModelFacets::OfEntity(expected), ModelFacets::OfEntity(actual));
    const auto byName = [](const auto& element) { return element.Name; };
    CompareLists(out, path, "property", expected.Properties, actual.Properties, byName,
                 ModelFacets::OfProperty);
    if (options.CompareOrder) {
        CompareOrder(out, path + " / property order", expected.Properties, actual.Properties,
                     byName);
    }
    CompareLists(out, path, "navigation", expected.Navigations, actual.Navigations, byName,
                 ModelFacets::OfNavigation);
    CompareFacets(out, path + " / key", KeyFacets(expected), KeyFacets(actual));
    // An unnamed index is identified by its columns, so changing them reports one index missing
    // and another present; a named index keeps its identity and shows a changed columns facet
    // instead. Foreign keys below behave the same way.
    CompareLists(out, path, "index", expected.Indexes, actual.Indexes, ModelFacets::IndexIdentity,
                 ModelFacets::OfIndex);
    CompareLists(out, path, "foreign-key", expected.ForeignKeys, actual.ForeignKeys,
                 ModelFacets::ForeignKeyIdentity, ModelFacets::OfForeignKey);
    // A construction default has the property's name as identity and a single facet, built here
    // because ModelFacets has no function for it.
    CompareLists(
        out, path, "constructed", expected.ConstructionDefaults, actual.ConstructionDefaults,
        [](const ConstructionDefault& d) { return d.Property; },
        [](const ConstructionDefault& d) {
            return std::vector<Facet>{{"value", DisplayText(d.Value)}};
        });
}

}  // namespace

std::vector<ModelDifference> ModelComparer::Compare(const Model& expected, const Model& actual) {
    return Compare(expected, actual, Options{});
}

std::vector<ModelDifference> ModelComparer::Compare(const Model& expected, const Model& actual,
                                                    const Options& options) {
    Differences out;
    CompareLists(
        out, "model", "annotation", expected.Annotations, actual.Annotations,
        [](const ModelAnnotation& a) { return a.Name; },
        [](const ModelAnnotation& a) {
            return std::vector<Facet>{{"value", DisplayText(a.Value)}};
        });
    const auto byName = [](const EntityType& e) { return e.Name; };
    // Differences inside entities, and entities missing from the actual model, come out in the
    // expected model's order; extra entities follow in the actual model's order.
    for (const auto& entity : expected.EntityTypes) {
        if (const auto* other = actual.FindEntity(entity.Name)) {
            CompareEntities(out, entity, *other, options);
        } else {
            out.push_back({"entity " + entity.Name, "present", "missing"});
        }
    }
    for (const auto& entity : actual.EntityTypes) {
        if (!expected.FindEntity(entity.Name))
            out.push_back({"entity " + entity.Name, "missing", "present"});
    }
    // Only entities and properties have their order compared; annotations, navigations, indexes
    // and foreign keys may be rearranged without a difference.
    if (options.CompareOrder) {
        CompareOrder(out, "model / entity order", expected.EntityTypes, actual.EntityTypes, byName);
    }
    return out;
}

std::string ModelComparer::Describe(const std::vector<ModelDifference>& differences) {
    std::string text;
    for (const auto& difference : differences) text += difference.ToString() + "\n";
    return text;
}

}  // namespace Velmora::ServerModel::Modeling
