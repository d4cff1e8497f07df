#pragma once

#include <type_traits>

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include "server-model/modeling/DbSet.h"
#include "server-model/modeling/EntityTypeBuilder.h"
#include "server-model/modeling/ModelBuilder.h"

namespace Velmora::ServerModel::Modeling {

// Builds the model of context type TContext: registers one entity type per described DbSet
// member (those of described base contexts first), in declaration order and under the member's name
// as entity set, then runs TContext::OnModelCreating and the conventions.
template <class TContext>
Model BuildContextModel() {
    ModelBuilder builder;
    using Members = boost::describe::describe_members<TContext, boost::describe::mod_public |
                                                                    boost::describe::mod_inherited>;
    boost::mp11::mp_for_each<Members>([&](auto descriptor) {
        using Member = std::remove_cvref_t<decltype(std::declval<TContext&>().*descriptor.pointer)>;
        if constexpr (IsDbSet<Member>::value) {
            builder.Entity<typename Member::EntityClass>().Named().HasEntitySetName(
                descriptor.name);
        }
    });
    TContext::OnModelCreating(builder);
    return builder.Build();
}

// Binds each DbSet member of `context` to its entity type in `model`.
template <class TContext>
void BindContextSets(TContext& context, const Model& model) {
    using Members = boost::describe::describe_members<TContext, boost::describe::mod_public |
                                                                    boost::describe::mod_inherited>;
    boost::mp11::mp_for_each<Members>([&](auto descriptor) {
        auto& member = context.*descriptor.pointer;
        using Member = std::remove_cvref_t<decltype(member)>;
        if constexpr (IsDbSet<Member>::value) {
            member.Bind(descriptor.name,
                        model.GetEntity(EntityTypeName<typename Member::EntityClass>()));
        }
    });
}

}  // namespace Velmora::ServerModel::Modeling
