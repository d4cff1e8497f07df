#pragma once

#include "server-model/contexts/ApplicationDbContext.h"

namespace Velmora::ServerModel::Modeling {
template <class T>
class EntityTypeBuilder;
}

// The identity store's own settings, in IdentityConfigurations.cpp.
namespace Velmora::ServerModel::Identity::Configurations {

template <class T>
using Builder = Modeling::EntityTypeBuilder<T>;

// Column settings that stand with the entity types themselves (required texts, lengths, column
// types, the row version), applied before the configuration steps.
void DeclareRefreshToken(Builder<RefreshToken>& entity);
void DeclareRevokedToken(Builder<RevokedToken>& entity);
void DeclareUserDeviceToken(Builder<UserDeviceToken>& entity);
void DeclareInAppEventContent(Builder<InAppEventContent>& entity);
void DeclareZentra2026ContestEntry(Builder<Zentra2026ContestEntry>& entity);

// Configuration steps 2 to 5 (step 1 is the account tables' standard configuration).
void ConfigureDownloadClickEvent(Builder<DownloadClickEvent>& entity);
void ConfigureUserDeviceToken(Builder<UserDeviceToken>& entity);
void ConfigureInAppEventContent(Builder<InAppEventContent>& entity);
void ConfigureZentra2026ContestEntry(Builder<Zentra2026ContestEntry>& entity);

}  // namespace Velmora::ServerModel::Identity::Configurations
