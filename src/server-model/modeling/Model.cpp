/*
 * Answers lookups on the model by scanning its lists from the front and returning the first exact
 * match. Find methods return a pointer into the list, or null when nothing matches; Get methods
 * build on them and throw ModelError instead. A pointer or reference into one of an entity's
 * vectors holds only until that vector reallocates, so look it up again after adding elements.
 */
#include "server-model/modeling/Model.h"

#include <algorithm>
#include <string>

#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Modeling {
namespace {

// The return type follows the range's constness, so one body serves both the const and the
// non-const overloads. The decltype operand is never evaluated, which keeps an empty range valid:
// it yields null.
template <class Range, class Predicate>
auto FindIn(Range& range, Predicate predicate) -> decltype(&*range.begin()) {
    const auto found = std::find_if(range.begin(), range.end(), predicate);
    return found == range.end() ? nullptr : &*found;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const Property* EntityType::FindProperty(std::string_view name) const {
    return FindIn(Properties, [&](const Property& p) { return p.Name == name; });
}

Property* EntityType::FindProperty(std::string_view name) {
    return FindIn(Properties, [&](const Property& p) { return p.Name == name; });
}

const Property& EntityType::GetProperty(std::string_view name) const {
    if (const auto* property = FindProperty(name)) return *property;
    throw ModelError("entity " + Name + " has no property " + std::string(name));
}

Property& EntityType::GetProperty(std::string_view name) {
    if (auto* property = FindProperty(name)) return *property;
    throw ModelError("entity " + Name + " has no property " + std::string(name));
}

const Navigation* EntityType::FindNavigation(std::string_view name) const {
    return FindIn(Navigations, [&](const Navigation& n) { return n.Name == name; });
}

const Index* EntityType::FindIndex(std::string_view name) const {
    // An index without a configured name is never found here, not even under the default name that
    // DefaultNames derives for it.
    return FindIn(Indexes, [&](const Index& i) { return i.Name && *i.Name == name; });
}

const ForeignKey* EntityType::FindForeignKey(const std::vector<std::string>& properties) const {
    // Compares whole lists, order included: a foreign key on A, B is not found by B, A or by A
    // alone.
    return FindIn(ForeignKeys, [&](const ForeignKey& f) { return f.Properties == properties; });
}

bool EntityType::IsKeyProperty(std::string_view property) const {
    // False for an entity without a primary key; in a composite key, each of its properties
    // counts.
    return PrimaryKey && Contains(PrimaryKey->Properties, property);
}

// The position within the index does not matter: for an index on A, B, both A and B count as
// indexed.
bool EntityType::IsIndexed(std::string_view property) const {
    return std::any_of(Indexes.begin(), Indexes.end(),
                       [&](const Index& i) { return Contains(i.Properties, property); });
}

bool EntityType::IsForeignKeyProperty(std::string_view property) const {
    return std::any_of(ForeignKeys.begin(), ForeignKeys.end(),
                       [&](const ForeignKey& f) { return Contains(f.Properties, property); });
}

const EntityType* Model::FindEntity(std::string_view name) const {
    return FindIn(EntityTypes, [&](const EntityType& e) { return e.Name == name; });
}

EntityType* Model::FindEntity(std::string_view name) {
    return FindIn(EntityTypes, [&](const EntityType& e) { return e.Name == name; });
}

const EntityType& Model::GetEntity(std::string_view name) const {
    if (const auto* entity = FindEntity(name)) return *entity;
    throw ModelError("the model has no entity type " + std::string(name));
}

EntityType& Model::GetEntity(std::string_view name) {
    if (auto* entity = FindEntity(name)) return *entity;
    throw ModelError("the model has no entity type " + std::string(name));
}

// TableName is resolved when the model is built, so a search before that can miss an entity.
const EntityType* Model::FindEntityByTable(std::string_view table) const {
    return FindIn(EntityTypes, [&](const EntityType& e) { return e.TableName == table; });
}

EntityType* Model::FindEntityByTable(std::string_view table) {
    return FindIn(EntityTypes, [&](const EntityType& e) { return e.TableName == table; });
}

const ModelAnnotation* Model::FindAnnotation(std::string_view name) const {
    // Null tells the caller that the annotation is absent; there is no throwing counterpart here.
    return FindIn(Annotations, [&](const ModelAnnotation& a) { return a.Name == name; });
}

}  // namespace Velmora::ServerModel::Modeling
