#pragma once

namespace Velmora::ServerModel::Modeling {

// Declares the key of an entity type beside the type itself, where the key rule finds none and
// no configuration step names one. Specialise it after the entity with a tuple of members:
//
//   template <>
//   struct Modeling::DeclaredKey<UserSessionMessage> {
//       static constexpr auto Members =
//           std::tuple{&UserSessionMessage::UserSessionId, &UserSessionMessage::MessageId};
//   };
template <class T>
struct DeclaredKey;

template <class T>
concept HasDeclaredKey = requires {
    DeclaredKey<T>::Members;
};

}  // namespace Velmora::ServerModel::Modeling
