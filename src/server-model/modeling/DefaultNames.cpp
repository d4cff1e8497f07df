/*
 * Works out constraint and index names afresh on each call and stores none of them, so a result
 * reflects the TableName and ColumnName values held at that moment. A configured name is returned
 * as it stands, with no table or column added.
 */
#include "server-model/modeling/DefaultNames.h"

namespace Velmora::ServerModel::Modeling {
namespace {

// Uses column names rather than property names, in list order: columns A and B give "_A_B".
// GetProperty throws ModelError for an unknown property.
std::string ColumnsSuffix(const EntityType& entity, const std::vector<std::string>& properties) {
    std::string suffix;
    for (const auto& name : properties) suffix += "_" + entity.GetProperty(name).ColumnName;
    return suffix;
}

}  // namespace

std::string DefaultNames::KeyName(const EntityType& entity) {
    if (entity.PrimaryKey && entity.PrimaryKey->Name) return *entity.PrimaryKey->Name;
    return "PK_" + entity.TableName;
}

std::string DefaultNames::IndexName(const EntityType& entity, const Index& index) {
    if (index.Name) return *index.Name;
    return "IX_" + entity.TableName + ColumnsSuffix(entity, index.Properties);
}

std::string DefaultNames::ForeignKeyName(const Model& model, const EntityType& dependent,
                                         const ForeignKey& foreignKey) {
    if (foreignKey.Name) return *foreignKey.Name;
    const auto& principal = model.GetEntity(foreignKey.PrincipalEntity);
    return "FK_" + dependent.TableName + "_" + principal.TableName +
           ColumnsSuffix(dependent, foreignKey.Properties);
}

}  // namespace Velmora::ServerModel::Modeling
