/*
 * Writes a model as text, one line per element, using the facets and identities that the comparer
 * also works with. The dump follows the order of the model's own lists and sorts nothing, so
 * rearranging declarations changes the text.
 */
#include "server-model/modeling/ModelDumper.h"

#include "server-model/modeling/ModelFacets.h"

namespace Velmora::ServerModel::Modeling {
namespace {

// Writes an indented line of element, identity and name=value pairs. An empty identity drops its
// space too, so a key reads "  key columns=(Id)".
void AppendLine(std::string& text, std::string_view element, std::string_view identity,
                const std::vector<Facet>& facets) {
    text += "  ";
    text += element;
    if (!identity.empty()) {
        text += ' ';
        text += identity;
    }
    for (const auto& facet : facets) text += " " + facet.Name + "=" + facet.Value;
    text += '\n';
}

}  // namespace

std::string ModelDumper::Dump(const Model& model) {
    std::string text = "model\n";
    for (const auto& annotation : model.Annotations) {
        AppendLine(text, "annotation", annotation.Name, {{"value", DisplayText(annotation.Value)}});
    }
    for (const auto& entity : model.EntityTypes) text += DumpEntity(entity);
    return text;
}

// The entity's own facts go on the unindented first line, as in "entity Thread set=Threads
// table=Threads"; its elements follow indented.
std::string ModelDumper::DumpEntity(const EntityType& entity) {
    std::string text = "entity " + entity.Name;
    for (const auto& facet : ModelFacets::OfEntity(entity))
        text += " " + facet.Name + "=" + facet.Value;
    text += '\n';
    for (const auto& property : entity.Properties) {
        AppendLine(text, "property", property.Name, ModelFacets::OfProperty(property));
    }
    for (const auto& navigation : entity.Navigations) {
        AppendLine(text, "navigation", navigation.Name, ModelFacets::OfNavigation(navigation));
    }
    // Before the conventions have run an entity may have no key, and then the line is left out.
    if (entity.PrimaryKey) AppendLine(text, "key", "", ModelFacets::OfKey(*entity.PrimaryKey));
    for (const auto& index : entity.Indexes) {
        AppendLine(text, "index", ModelFacets::IndexIdentity(index), ModelFacets::OfIndex(index));
    }
    for (const auto& foreignKey : entity.ForeignKeys) {
        AppendLine(text, "foreign-key", ModelFacets::ForeignKeyIdentity(foreignKey),
                   ModelFacets::OfForeignKey(foreignKey));
    }
    for (const auto& value : entity.ConstructionDefaults) {
        AppendLine(text, "constructed", value.Property, {{"value", DisplayText(value.Value)}});
    }
    return text;
}

}  // namespace Velmora::ServerModel::Modeling
