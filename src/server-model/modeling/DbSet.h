#pragma once

#include <string_view>

#include "server-model/modeling/EntityType.h"

namespace Velmora::ServerModel::Modeling {

// One entity set of a context: its name and the entity type whose rows it holds. The context
// binds it to the model when it is constructed.
template <class T>
class DbSet {
public:
    using EntityClass = T;

    std::string_view Name() const { return name_; }
    const EntityType& Metadata() const { return *entity_; }

    void Bind(std::string_view name, const EntityType& entity) {
        name_ = name;
        entity_ = &entity;
    }

private:
    std::string_view name_;
    const EntityType* entity_ = nullptr;
};

template <class T>
struct IsDbSet : std::false_type {};
template <class T>
struct IsDbSet<DbSet<T>> : std::true_type {};

}  // namespace Velmora::ServerModel::Modeling
