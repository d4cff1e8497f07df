#pragma once

#include "server-model/contexts/VelmoraContext.h"

namespace Velmora::ServerModel::Modeling {
template <class T>
class EntityTypeBuilder;
}

// The configuration steps of VelmoraContext, one per configured entity type. Each step states
// its declarations in a fixed order: explicit key and table name, indexes, column settings (key
// property first, then the others in ordinal order of their names), relationships.
namespace Velmora::ServerModel::Models::Configurations {

template <class T>
using Builder = Modeling::EntityTypeBuilder<T>;

// Content and translations (ContentConfigurations.cpp).
void ConfigureAgreement(Builder<Agreement>& entity);
void ConfigureAgreementTranslation(Builder<AgreementTranslation>& entity);
void ConfigureAnnouncement(Builder<Announcement>& entity);
void ConfigureAnnouncementRead(Builder<AnnouncementRead>& entity);
void ConfigureAnnouncementTranslation(Builder<AnnouncementTranslation>& entity);
void ConfigureTrendingTopic(Builder<TrendingTopic>& entity);
void ConfigureTrendingTopicTranslation(Builder<TrendingTopicTranslation>& entity);
void ConfigureUserAgreement(Builder<UserAgreement>& entity);

// Members (UserConfigurations.cpp).
void ConfigureAspNetUser(Builder<AspNetUser>& entity);
void ConfigureAspNetUserDeletionRequest(Builder<AspNetUserDeletionRequest>& entity);
void ConfigureBannedUser(Builder<BannedUser>& entity);
void ConfigureUserDeviceInfo(Builder<UserDeviceInfo>& entity);

// Chat (ChatConfigurations.cpp).
void ConfigureCitationHistory(Builder<CitationHistory>& entity);
void ConfigureMessage(Builder<Message>& entity);
void ConfigureMessageImage(Builder<MessageImage>& entity);
void ConfigureMessageStatistic(Builder<MessageStatistic>& entity);
void ConfigureThread(Builder<Thread>& entity);
void ConfigureSharedMessage(Builder<SharedMessage>& entity);

// Library (LibraryConfigurations.cpp).
void ConfigureResource(Builder<Resource>& entity);
void ConfigureResourceVersion(Builder<ResourceVersion>& entity);

// Library: access log, categories, category links, figure annotations
// (ResourceConfigurations.cpp).
void ConfigureResourceAccessLog(Builder<ResourceAccessLog>& entity);
void ConfigureResourceCategory(Builder<ResourceCategory>& entity);
void ConfigureResourceCategoryRelationship(Builder<ResourceCategoryRelationship>& entity);
void ConfigureResourceFigureAnnotation(Builder<ResourceFigureAnnotation>& entity);

// Badges, profiles, points and contributions (GamificationConfigurations.cpp).
void ConfigureBadgeDefinition(Builder<BadgeDefinition>& entity);
void ConfigureUserBadge(Builder<UserBadge>& entity);
void ConfigureUserGamificationProfile(Builder<UserGamificationProfile>& entity);
void ConfigurePointsHistory(Builder<PointsHistory>& entity);
void ConfigureUserContribution(Builder<UserContribution>& entity);

// Staff review queues (ReviewConfigurations.cpp).
void ConfigureUnverifiedClaim(Builder<UnverifiedClaim>& entity);
void ConfigureRetrievalCandidateReview(Builder<RetrievalCandidateReview>& entity);

// Behaviour analytics (AnalyticsConfigurations.cpp).
void ConfigureEngagementEvent(Builder<EngagementEvent>& entity);

}  // namespace Velmora::ServerModel::Models::Configurations
