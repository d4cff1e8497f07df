/*
 * Translates member pointers into the names the model uses, by walking the public members in T's
 * description. Inherited members are not part of this walk.
 */
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include "server-model/modeling/EntityTypeName.h"
#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Modeling {

// The name of a described member of T, found by comparing member pointers.
template <class T, class M>
std::string MemberName(M T::*member) {
    std::string name;
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    boost::mp11::mp_for_each<Members>([&](auto descriptor) {
        // Pointers to members of different types cannot be compared, so other types are dropped at
        // compile time.
        if constexpr (std::is_same_v<std::remove_cv_t<decltype(descriptor.pointer)>, M T::*>) {
            if (descriptor.pointer == member) name = descriptor.name;
        }
    });
    // An empty name means that no described member matched.
    if (name.empty()) {
        throw ModelError("entity " + std::string(EntityTypeName<T>()) +
                         ": a member that its description leaves out");
    }
    return name;
}

template <class T, class... M>
std::vector<std::string> MemberNames(M T::*... members) {
    // Names keep the argument order, which becomes the column order of keys and indexes.
    return {MemberName(members)...};
}

}  // namespace Velmora::ServerModel::Modeling
