/*
 * Completes a configured model in place and then checks it. The steps build on one another: keys
 * must exist before identity columns and foreign keys can be worked out, and relationships must be
 * added before they are resolved and navigations are checked for coverage. Most rules write only
 * where configuration left a gap, and a fault is raised as ModelError. Since the model is edited
 * directly, a throw leaves the changes of earlier steps in it.
 */
#include "server-model/modeling/ModelConventions.h"

#include <algorithm>
#include <set>
#include <string>

#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Modeling {
namespace {

// "Velmora.ClassLibrary.Identity.RefreshToken" -> "RefreshToken";
// "Velmora.ServerModel.IdentityStore.IdentityUserRole<string>" -> "IdentityUserRole".
std::string_view ShortName(std::string_view name) {
    // The type arguments must go first, because they may contain dots: "Store.Role<My.Key>"
    // becomes "Store.Role" and then "Role", whereas searching for the last dot first would give
    // "Key>". Without a '<', find returns npos and substr keeps the whole name.
    name = name.substr(0, name.find('<'));
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Tells whether a foreign key of the dependent already names this navigation as its principal end.
// A foreign key without a principal navigation covers nothing.
bool CoversNavigation(const EntityType& dependent, std::string_view principal,
                      std::string_view navigation) {
    return std::any_of(dependent.ForeignKeys.begin(), dependent.ForeignKeys.end(),
                       [&](const ForeignKey& fk) {
                           return fk.PrincipalEntity == principal && fk.PrincipalNavigation &&
                                  *fk.PrincipalNavigation == navigation;
                       });
}

bool UsesDependentNavigation(const EntityType& entity, std::string_view navigation) {
    return std::any_of(entity.ForeignKeys.begin(), entity.ForeignKeys.end(),
                       [&](const ForeignKey& fk) {
                           return fk.DependentNavigation && *fk.DependentNavigation == navigation;
                       });
}

// Prefers the navigation's name plus "Id", so Author finds AuthorId. Failing that, it looks on the
// dependent for a property with the same name as the principal's key, which works only for a key
// of one property. Returns null when neither exists, and the caller turns that into an error.
const Property* ConventionalForeignKeyProperty(const EntityType& dependent,
                                               const EntityType& principal,
                                               std::string_view navigation) {
    if (const auto* byNavigation = dependent.FindProperty(std::string(navigation) + "Id")) {
        return byNavigation;
    }
    if (principal.PrimaryKey && principal.PrimaryKey->Properties.size() == 1) {
        return dependent.FindProperty(principal.PrimaryKey->Properties.front());
    }
    return nullptr;
}

void AddConventionalRelationship(Model& model, EntityType& dependent,
                                 const Navigation& navigation) {
    const auto* principal = model.FindEntity(navigation.TargetEntity);
    if (!principal) {
        throw ModelError("navigation " + dependent.Name + "." + navigation.Name + " leads to " +
                         navigation.TargetEntity + ", which is not in the model");
    }
    std::optional<std::string> inverse;
    // A candidate inverse is a collection on the principal that holds this dependent and that no
    // foreign key has claimed yet. None leaves the relationship without an inverse; two are
    // ambiguous and throw, until configuration claims one of them.
    for (const auto& candidate : principal->Navigations) {
        if (!candidate.IsCollection || candidate.TargetEntity != dependent.Name ||
            CoversNavigation(dependent, principal->Name, candidate.Name)) {
            continue;
        }
        if (inverse) {
            throw ModelError("navigation " + dependent.Name + "." + navigation.Name +
                             " has more than one possible inverse on " + principal->Name);
        }
        inverse = candidate.Name;
    }
    const auto* property = ConventionalForeignKeyProperty(dependent, *principal, navigation.Name);
    if (!property) {
        throw ModelError("navigation " + dependent.Name + "." + navigation.Name +
                         " has no foreign key property");
    }
    // The principal key, the final required flag and the delete behaviour are left to
    // ResolveForeignKey, which treats this foreign key like a configured one.
    ForeignKey foreignKey;
    foreignKey.Properties = {property->Name};
    foreignKey.PrincipalEntity = principal->Name;
    foreignKey.DependentNavigation = navigation.Name;
    foreignKey.PrincipalNavigation = inverse;
    // From here on the collection counts as covered, so a second reference from this entity to the
    // same principal cannot claim it too.
    dependent.ForeignKeys.push_back(std::move(foreignKey));
}

void ResolveForeignKey(const Model& model, EntityType& dependent, ForeignKey& foreignKey) {
    const auto where = "foreign key of " + dependent.Name + " to " + foreignKey.PrincipalEntity;
    const auto* principal = model.FindEntity(foreignKey.PrincipalEntity);
    if (!principal) throw ModelError(where + ": the principal is not in the model");
    if (!principal->PrimaryKey) throw ModelError(where + ": the principal has no key");
    if (foreignKey.Properties.empty()) throw ModelError(where + ": no foreign key property");
    // The foreign key refers to the principal's primary key, replacing whatever PrincipalKey held
    // before. Columns are matched by position, hence the check on the count.
    foreignKey.PrincipalKey = principal->PrimaryKey->Properties;
    if (foreignKey.PrincipalKey.size() != foreignKey.Properties.size()) {
        throw ModelError(where + ": column count differs from the principal's key");
    }
    bool allRequired = true;
    for (std::size_t i = 0; i < foreignKey.Properties.size(); ++i) {
        auto& property = dependent.GetProperty(foreignKey.Properties[i]);
        if (property.Kind != principal->GetProperty(foreignKey.PrincipalKey[i]).Kind) {
            throw ModelError(where + ": " + property.Name + " differs in type from the key");
        }
        // Requiredness flows both ways. A required foreign key makes its columns non-nullable;
        // otherwise the flag is derived from the columns. A non-nullable AuthorId makes the
        // relationship required even if it was not marked so, while a single nullable column in a
        // composite key makes it optional.
        if (foreignKey.IsRequired) property.IsNullable = false;
        allRequired = allRequired && !property.IsNullable;
    }
    foreignKey.IsRequired = allRequired;
    // Depends on the derived flag, so it must follow the loop. With nothing stated, a nullable
    // AuthorId gives NoAction and a non-nullable one Cascade.
    if (!foreignKey.OnDelete) {
        foreignKey.OnDelete = allRequired ? DeleteBehavior::Cascade : DeleteBehavior::NoAction;
    }
    if (foreignKey.PrincipalNavigation) {
        const auto* inverse = principal->FindNavigation(*foreignKey.PrincipalNavigation);
        // The inverse must be a collection for one-to-many and a reference for one-to-one.
        // IsCollection equal to IsUnique means a mismatch: a collection with a unique foreign key,
        // or a reference with a non-unique one.
        if (!inverse || inverse->TargetEntity != dependent.Name ||
            inverse->IsCollection == foreignKey.IsUnique) {
            throw ModelError(where + ": the principal has no matching navigation " +
                             *foreignKey.PrincipalNavigation);
        }
    }
}

void InsertUnique(std::set<std::string>& names, const std::string& name, const std::string& what) {
    if (!names.insert(name).second) throw ModelError("duplicate " + what + " name " + name);
}

}  // namespace

void ModelConventions::Apply(Model& model, const GenerationConfigured& generationConfigured) {
    ApplyTableNames(model);
    ApplyKeys(model);
    ApplyValueGeneration(model, generationConfigured);
    AddRelationshipsFromNavigations(model);
    ResolveForeignKeys(model);
    CheckNavigationsCovered(model);
    CheckNames(model);
}

void ModelConventions::ApplyTableNames(Model& model) {
    for (auto& entity : model.EntityTypes) {
        // A configured table name wins, then the entity set's name, then the short entity name.
        if (entity.TableName.empty()) {
            entity.TableName = entity.EntitySetName.value_or(std::string(ShortName(entity.Name)));
        }
    }
}

void ModelConventions::ApplyKeys(Model& model) {
    for (auto& entity : model.EntityTypes) {
        if (!entity.PrimaryKey) {
            // RefreshToken looks for RefreshTokenId first and falls back to Id only when that is
            // absent.
            const auto* byRule = entity.FindProperty(std::string(ShortName(entity.Name)) + "Id");
            if (!byRule) byRule = entity.FindProperty("Id");
            if (!byRule) throw ModelError("entity " + entity.Name + " has no key");
            entity.PrimaryKey = Key{{byRule->Name}, std::nullopt};
        }
        // Applies to configured keys as well. It runs before foreign keys are resolved, so a
        // foreign key made of key columns counts as required.
        for (const auto& name : entity.PrimaryKey->Properties) {
            entity.GetProperty(name).IsNullable = false;
        }
    }
}

void ModelConventions::ApplyValueGeneration(Model& model, const GenerationConfigured& configured) {
    for (auto& entity : model.EntityTypes) {
        // Dereferences the key without a test, which relies on ApplyKeys having given every entity
        // one or thrown.
        const auto& key = entity.PrimaryKey->Properties;
        if (key.size() == 1) {
            auto& property = entity.GetProperty(key.front());
            const bool explicitly = configured(entity.Name, property.Name);
            // If generation was configured, only OnAdd counts as generated; otherwise an integer
            // key does by default. An int key configured as Never therefore gets no identity
            // column.
            const bool generated = explicitly ? property.Generated == ValueGeneration::OnAdd
                                              : IsIntegerKind(property.Kind);
            // An identity column that is already set keeps its seed and increment.
            if (generated && IsIntegerKind(property.Kind) && !property.Identity) {
                property.Generated = ValueGeneration::OnAdd;
                property.Identity = IdentityColumn{};
            }
        }
        for (auto& property : entity.Properties) {
            const bool hasDefault = property.DefaultValue || property.DefaultValueSql;
            // Fills in only a property still at Never that configuration did not mark, so an
            // explicit Never survives a database default.
            if (hasDefault && !configured(entity.Name, property.Name) &&
                property.Generated == ValueGeneration::Never) {
                property.Generated = ValueGeneration::OnAdd;
            }
        }
    }
}

void ModelConventions::AddRelationshipsFromNavigations(Model& model) {
    for (auto& dependent : model.EntityTypes) {
        for (const auto& navigation : dependent.Navigations) {
            // Relationships are created from the reference side. Collections are picked up as
            // inverses there, and a reference already used by a foreign key is done.
            if (navigation.IsCollection || UsesDependentNavigation(dependent, navigation.Name)) {
                continue;
            }
            // The principal end of a one-to-one relationship configured on the other side.
            const auto* other = model.FindEntity(navigation.TargetEntity);
            // For example, User.Profile needs no foreign key on User when Profile already has one
            // to User naming that navigation. An unknown target falls through to the call below,
            // which throws.
            if (other && CoversNavigation(*other, dependent.Name, navigation.Name)) continue;
            AddConventionalRelationship(model, dependent, navigation);
        }
    }
}

void ModelConventions::ResolveForeignKeys(Model& model) {
    for (auto& dependent : model.EntityTypes) {
        for (auto& foreignKey : dependent.ForeignKeys)
            ResolveForeignKey(model, dependent, foreignKey);
    }
}

// Only collections need this check: for references, AddRelationshipsFromNavigations has already
// found a relationship, added one or thrown.
void ModelConventions::CheckNavigationsCovered(const Model& model) {
    for (const auto& principal : model.EntityTypes) {
        for (const auto& navigation : principal.Navigations) {
            if (!navigation.IsCollection) continue;
            const auto* dependent = model.FindEntity(navigation.TargetEntity);
            if (!dependent || !CoversNavigation(*dependent, principal.Name, navigation.Name)) {
                throw ModelError("collection " + principal.Name + "." + navigation.Name +
                                 " belongs to no relationship");
            }
        }
    }
}

void ModelConventions::CheckNames(const Model& model) {
    std::set<std::string> tables;
    // Primary key, foreign key and default constraints share one set across the whole model, so a
    // key and a default in different tables may not have the same name. Unnamed ones are not
    // checked.
    std::set<std::string> constraints;
    for (const auto& entity : model.EntityTypes) {
        InsertUnique(tables, entity.TableName, "table");
        if (entity.PrimaryKey->Name)
            InsertUnique(constraints, *entity.PrimaryKey->Name, "constraint");
        for (const auto& foreignKey : entity.ForeignKeys) {
            if (foreignKey.Name) InsertUnique(constraints, *foreignKey.Name, "constraint");
        }
        // Created anew for each entity, so two tables may use the same index name.
        std::set<std::string> indexes;
        for (const auto& index : entity.Indexes) {
            if (index.Name) InsertUnique(indexes, *index.Name, "index (in " + entity.Name + ")");
            // The result is dropped on purpose: the call is made for the error it raises on an
            // unknown property.
            for (const auto& name : index.Properties) entity.GetProperty(name);
        }
        for (const auto& property : entity.Properties) {
            if (property.DefaultConstraintName) {
                InsertUnique(constraints, *property.DefaultConstraintName, "constraint");
            }
        }
    }
}

}  // namespace Velmora::ServerModel::Modeling
