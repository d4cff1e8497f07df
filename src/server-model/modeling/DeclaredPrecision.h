#pragma once

namespace Velmora::ServerModel::Modeling {

// Declares the precision and scale of every decimal property of an entity type beside the type
// itself, for entity types that have no configuration step to state them. Specialise it after the
// entity:
//
//   template <>
//   struct Modeling::DeclaredPrecision<SessionWorkflow> {
//       static constexpr int Precision = 18;
//       static constexpr int Scale = 4;
//   };
template <class T>
struct DeclaredPrecision;

template <class T>
concept HasDeclaredPrecision = requires {
    DeclaredPrecision<T>::Precision;
    DeclaredPrecision<T>::Scale;
};

}  // namespace Velmora::ServerModel::Modeling
