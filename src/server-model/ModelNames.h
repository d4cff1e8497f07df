#pragma once

#include <cstdint>
#include <string_view>

#include "server-model/modeling/SqlFragment.h"

// Every literal of the server's schema that no entity, set or property name gives: SQL texts,
// table names set explicitly, database names of keys, indexes, foreign keys and default
// constraints, and the initial texts that a column default and a constructor share. They live
// here, once, because the main context, the identity store context and the identity store's
// migrations must agree on them.
namespace Velmora::ServerModel::Names {

// SQL texts carried verbatim into the schema. The PostgreSQL generator translates each of them
// through a closed table (sql/PostgresFragmentTranslator.cpp); a new one must be added there.
namespace Sql {
using Modeling::SqlFragment;

// Main schema: the one column type of "fixed date-time type" columns, the activity-date type of
// UserGamificationProfile.LastActiveDate, and the two current-time default expressions.
inline constexpr SqlFragment MainDateTimeType{"datetime"};
inline constexpr SqlFragment ActivityDateType{"date"};
inline constexpr SqlFragment MainCurrentTimeDefault{"getutcdate()"};
inline constexpr SqlFragment MainAlternateCurrentTimeDefault{"sysutcdatetime()"};

// Identity store: the event date-time type, the UTC-time ("store") default and the click default.
inline constexpr SqlFragment IdentityEventDateTimeType{"datetime2(3)"};
inline constexpr SqlFragment IdentityUtcTimeDefault{"sysutcdatetime()"};
inline constexpr SqlFragment IdentityClickTimeDefault{"getdate()"};

// Row filters of filtered indexes.
inline constexpr SqlFragment UserNameIndexFilter{"[NormalizedUserName] IS NOT NULL"};
inline constexpr SqlFragment RoleNameIndexFilter{"[NormalizedName] IS NOT NULL"};
inline constexpr SqlFragment EngagementMessageIndexFilter{"[MessageId] IS NOT NULL"};
}  // namespace Sql

// Tables whose names differ from their entity sets, and the identity platform's tables.
namespace Tables {
inline constexpr std::string_view CitationHistory = "CitationHistory";
inline constexpr std::string_view UserDeviceInfo = "UserDeviceInfo";
inline constexpr std::string_view ResourceAccessLog = "ResourceAccessLog";
inline constexpr std::string_view PointsHistory = "PointsHistory";
inline constexpr std::string_view RetrievalCandidateReview = "RetrievalCandidateReview";

inline constexpr std::string_view Users = "AspNetUsers";
inline constexpr std::string_view Roles = "AspNetRoles";
inline constexpr std::string_view RoleClaims = "AspNetRoleClaims";
inline constexpr std::string_view UserClaims = "AspNetUserClaims";
inline constexpr std::string_view UserLogins = "AspNetUserLogins";
inline constexpr std::string_view UserRoles = "AspNetUserRoles";
inline constexpr std::string_view UserTokens = "AspNetUserTokens";
}  // namespace Tables

// Named primary-key constraints (all other keys take the default name PK_<Table>).
namespace Keys {
inline constexpr std::string_view MessageImages = "PK_MessageImages_MessageImageId";
inline constexpr std::string_view ResourceVersions = "PK_ResourceVersions_ResourceVersionId";
inline constexpr std::string_view UserDeviceInfo = "PK_UserDeviceInfo_UserDeviceInfoId";
}  // namespace Keys

// Database names of indexes.
namespace Indexes {
// The users table's two indexes: the same names in the main schema and the identity store.
inline constexpr std::string_view UserEmail = "EmailIndex";
inline constexpr std::string_view UserName = "UserNameIndex";
inline constexpr std::string_view RoleName = "RoleNameIndex";

inline constexpr std::string_view AgreementTranslationLanguage =
    "IX_AgreementTranslations_AgreementId_LanguageCode";
inline constexpr std::string_view AnnouncementTranslationLanguage =
    "IX_AnnouncementTranslations_AnnouncementId_LanguageCode";
inline constexpr std::string_view TrendingTopicTranslationLanguage =
    "IX_TrendingTopicTranslations_TrendingTopicId_LanguageCode";
inline constexpr std::string_view UserDeviceInfoUser = "IX_UserDeviceInfo_AspNetUserId";
inline constexpr std::string_view ThreadsUser = "IX_Threads_AspNetUserId";
inline constexpr std::string_view ThreadsOwner = "IX_Threads_Owner";  // same column, second index
inline constexpr std::string_view MessagesThreadNewestFirst = "IX_Messages_ThreadId_DateCreated";
inline constexpr std::string_view MessageImagesMessage = "IX_MessageImages_MessageId";
inline constexpr std::string_view MessageStatisticsMessage = "IX_MessageStatistics_MessageId";
inline constexpr std::string_view MessageStatisticsClientAppBuild =
    "IX_MessageStatistics_ClientAppBuild";
inline constexpr std::string_view SharedMessagesShareToken = "IX_SharedMessages_ShareToken";
inline constexpr std::string_view SharedMessagesMessage = "IX_SharedMessages_MessageId";
inline constexpr std::string_view ResourceVersionsResource = "IX_ResourceVersions_ResourceId";
inline constexpr std::string_view ResourceVersionsNumber =
    "IX_ResourceVersions_ResourceId_VersionNumber";
inline constexpr std::string_view BadgeDefinitionsBadgeKey = "IX_BadgeDefinitions_BadgeKey";
inline constexpr std::string_view BadgeDefinitionsCategory = "IX_BadgeDefinitions_Category";
inline constexpr std::string_view BadgeDefinitionsTier = "IX_BadgeDefinitions_Tier";
inline constexpr std::string_view UserBadgesUser = "IX_UserBadges_AspNetUserId";
inline constexpr std::string_view UserBadgesUserEarned = "IX_UserBadges_AspNetUserId_IsEarned";
inline constexpr std::string_view UserBadgesUserBadge =
    "IX_UserBadges_AspNetUserId_BadgeDefinitionId";
inline constexpr std::string_view UserGamificationProfilesUser =
    "IX_UserGamificationProfiles_AspNetUserId";
inline constexpr std::string_view PointsHistoryUser = "IX_PointsHistory_AspNetUserId";
inline constexpr std::string_view PointsHistoryNewestFirst = "IX_PointsHistory_DateCreated";
inline constexpr std::string_view PointsHistoryUserActivity =
    "IX_PointsHistory_AspNetUserId_ActivityType_DateCreated";
inline constexpr std::string_view UserContributionsUser = "IX_UserContributions_AspNetUserId";
inline constexpr std::string_view UserContributionsNewestFirst = "IX_UserContributions_DateCreated";
inline constexpr std::string_view UserContributionsTypeStatus =
    "IX_UserContributions_ContributionType_Status";
inline constexpr std::string_view ResourceFigureAnnotationsFigureVersion =
    "IX_ResourceFigureAnnotations_ResourceFigureId_ModelVersion";
inline constexpr std::string_view UnverifiedClaimsQueue = "IX_UnverifiedClaims_Status_DateCreated";
inline constexpr std::string_view RetrievalCandidateReviewMessage =
    "IX_RetrievalCandidateReview_MessageId";
inline constexpr std::string_view RetrievalCandidateReviewQueue =
    "IX_RetrievalCandidateReview_Status_FirstSeenAt";
inline constexpr std::string_view EngagementEventsUserNewestFirst =
    "IX_EngagementEvents_AspNetUserId_EventTime";
inline constexpr std::string_view EngagementEventsMessage = "IX_EngagementEvents_MessageId";
inline constexpr std::string_view EngagementEventsTypeNewestFirst =
    "IX_EngagementEvents_EventType_EventTime";
}  // namespace Indexes

// Database names of foreign-key constraints declared by configuration steps. (Relationships found
// by convention keep the default name FK_<Dependent>_<Principal>_<Columns>.)
namespace ForeignKeys {
inline constexpr std::string_view AgreementTranslationsAgreement =
    "FK_AgreementTranslations_Agreements";
inline constexpr std::string_view AnnouncementReadsAnnouncement =
    "FK_AnnouncementReads_Announcements";
inline constexpr std::string_view AnnouncementReadsUser = "FK_AnnouncementReads_AspNetUsers";
inline constexpr std::string_view AnnouncementTranslationsAnnouncement =
    "FK_AnnouncementTranslations_Announcements";
inline constexpr std::string_view DeletionRequestsUser =
    "FK_AspNetUserDeletionRequests_AspNetUsers";
inline constexpr std::string_view BannedUsersUser = "FK_BannedUsers_AspNetUsers";
inline constexpr std::string_view CitationHistoryMessage = "FK_CitationHistory_Messages";
inline constexpr std::string_view CitationHistoryResource = "FK_CitationHistory_Resources";
inline constexpr std::string_view CitationHistoryResourceVersion =
    "FK_CitationHistory_ResourceVersions";
inline constexpr std::string_view MessagesUser = "FK_Messages_AspNetUsers";
inline constexpr std::string_view MessagesThread = "FK_Messages_Threads";
inline constexpr std::string_view MessageImagesMessage = "FK_MessageImages_Messages";
inline constexpr std::string_view MessageStatisticsMessage = "FK_MessageStatistics_Messages";
inline constexpr std::string_view ResourcesCurrentVersion = "FK_Resources_ResourceVersions";
inline constexpr std::string_view ResourceVersionsResource = "FK_ResourceVersions_Resources";
inline constexpr std::string_view ThreadsUser = "FK_Threads_AspNetUsers";
inline constexpr std::string_view TrendingTopicTranslationsTopic =
    "FK_TrendingTopicTranslations_TrendingTopics";
inline constexpr std::string_view UserAgreementsAgreement = "FK_UserAgreements_Agreements";
inline constexpr std::string_view UserAgreementsUser = "FK_UserAgreements_AspNetUsers";
inline constexpr std::string_view UserDeviceInfoUser = "FK_UserDeviceInfo_AspNetUsers";
inline constexpr std::string_view SharedMessagesMessage = "FK_SharedMessages_Messages";
inline constexpr std::string_view SharedMessagesUser = "FK_SharedMessages_AspNetUsers";
inline constexpr std::string_view ResourceAccessLogUser = "FK_ResourceAccessLog_AspNetUsers";
inline constexpr std::string_view ResourceAccessLogResource = "FK_ResourceAccessLog_Resources";
inline constexpr std::string_view ResourceCategoryRelationshipsCategory =
    "FK_ResourceCategoryRelationships_ResourceCategories";
inline constexpr std::string_view ResourceCategoryRelationshipsResource =
    "FK_ResourceCategoryRelationships_Resources";
inline constexpr std::string_view ResourceFigureAnnotationsFigure =
    "FK_ResourceFigureAnnotations_ResourceFigures";
inline constexpr std::string_view UserBadgesUser = "FK_UserBadges_AspNetUsers";
inline constexpr std::string_view UserBadgesBadgeDefinition = "FK_UserBadges_BadgeDefinitions";
inline constexpr std::string_view UserGamificationProfilesUser =
    "FK_UserGamificationProfiles_AspNetUsers";
inline constexpr std::string_view PointsHistoryUser = "FK_PointsHistory_AspNetUsers";
inline constexpr std::string_view UserContributionsUser = "FK_UserContributions_AspNetUsers";
inline constexpr std::string_view EngagementEventsUser = "FK_EngagementEvents_AspNetUsers";
}  // namespace ForeignKeys

// Database names of named default constraints: DF_<Table>_<Column>.
namespace Defaults {
inline constexpr std::string_view AgreementTranslationsDateCreated =
    "DF_AgreementTranslations_DateCreated";
inline constexpr std::string_view AnnouncementsDateCreated = "DF_Announcements_DateCreated";
inline constexpr std::string_view AnnouncementsLastModified = "DF_Announcements_LastModified";
inline constexpr std::string_view AnnouncementReadsDateCreated = "DF_AnnouncementReads_DateCreated";
inline constexpr std::string_view DeletionRequestsDateCreated =
    "DF_AspNetUserDeletionRequests_DateCreated";
inline constexpr std::string_view BannedUsersDateCreated = "DF_BannedUsers_DateCreated";
inline constexpr std::string_view MessagesDateCreated = "DF_Messages_DateCreated";
inline constexpr std::string_view MessagesModerationStatusTypeId =
    "DF_Messages_ModerationStatusTypeId";
inline constexpr std::string_view MessageImagesUploadedAt = "DF_MessageImages_UploadedAt";
inline constexpr std::string_view ThreadsIsArchived = "DF_Threads_IsArchived";
inline constexpr std::string_view ThreadsDateCreated = "DF_Threads_DateCreated";
inline constexpr std::string_view ThreadsLastUpdated = "DF_Threads_LastUpdated";
inline constexpr std::string_view TrendingTopicsDateCreated = "DF_TrendingTopics_DateCreated";
}  // namespace Defaults

// Texts and numbers that a column default and an entity's constructor share, or that a column
// default alone carries.
namespace Values {
// The status of a review-queue entry or contribution not yet reviewed.
inline constexpr std::string_view InitialReviewStatus = "Pending";
inline constexpr std::string_view InitialVerificationReason = "Citation not verified";
inline constexpr std::string_view DefaultCalloutModelVersion = "callouts-v1";
inline constexpr std::string_view InitialCalloutsJson = "[]";
// BadgeDefinition's two integer defaults: Threshold 1, PointsAwarded 0 (SortOrder has none).
inline constexpr std::int64_t BadgeThresholdDefault = 1;
inline constexpr std::int64_t BadgePointsAwardedDefault = 0;
}  // namespace Values

// Precision and scale of the decimal columns that no configuration leaves to the provider:
// PointsHistory.QualityMultiplier and the behaviour-analytics confidences and scores.
namespace Decimals {
inline constexpr int Precision = 18;
inline constexpr int Scale = 4;
}  // namespace Decimals

}  // namespace Velmora::ServerModel::Names
