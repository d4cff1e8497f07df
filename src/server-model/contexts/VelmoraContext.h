/*
 * Declares a data context whose entity sets are public members and whose model comes from static
 * functions. The describe list at the end of the class exposes the sets to compile-time
 * reflection, so a new entity type needs a member and an entry in that list, plus a step in
 * OnModelCreating if it has settings of its own. Construction obtains the model first and binds
 * the sets to it afterwards, so the sets are meant to be used once the constructor has returned.
 * There are 46 sets and 32 configuration steps, which leaves 14 entity types without a step.
 */
#pragma once

#include <boost/describe/class.hpp>

#include "server-model/entities/Agreement.h"
#include "server-model/entities/AgreementTranslation.h"
#include "server-model/entities/Announcement.h"
#include "server-model/entities/AnnouncementRead.h"
#include "server-model/entities/AnnouncementTranslation.h"
#include "server-model/entities/AspNetUser.h"
#include "server-model/entities/AspNetUserDeletionRequest.h"
#include "server-model/entities/BadgeDefinition.h"
#include "server-model/entities/BannedUser.h"
#include "server-model/entities/BehaviorDomain.h"
#include "server-model/entities/BehaviorIntelligenceRun.h"
#include "server-model/entities/BehaviorIntent.h"
#include "server-model/entities/CitationHistory.h"
#include "server-model/entities/DeviceReference.h"
#include "server-model/entities/DrugReference.h"
#include "server-model/entities/EngagementEvent.h"
#include "server-model/entities/GuidanceWorkflowSession.h"
#include "server-model/entities/Message.h"
#include "server-model/entities/MessageBehaviorClassification.h"
#include "server-model/entities/MessageImage.h"
#include "server-model/entities/MessageStatistic.h"
#include "server-model/entities/PointsHistory.h"
#include "server-model/entities/Resource.h"
#include "server-model/entities/ResourceAccessLog.h"
#include "server-model/entities/ResourceCategory.h"
#include "server-model/entities/ResourceCategoryRelationship.h"
#include "server-model/entities/ResourceFigure.h"
#include "server-model/entities/ResourceFigureAnnotation.h"
#include "server-model/entities/ResourceVersion.h"
#include "server-model/entities/RetrievalCandidateReview.h"
#include "server-model/entities/SessionWorkflow.h"
#include "server-model/entities/SharedMessage.h"
#include "server-model/entities/TaxonomyProposal.h"
#include "server-model/entities/Thread.h"
#include "server-model/entities/TrendingTopic.h"
#include "server-model/entities/TrendingTopicTranslation.h"
#include "server-model/entities/UnverifiedClaim.h"
#include "server-model/entities/UserAgreement.h"
#include "server-model/entities/UserBadge.h"
#include "server-model/entities/UserBehaviorProfile.h"
#include "server-model/entities/UserContribution.h"
#include "server-model/entities/UserDeviceInfo.h"
#include "server-model/entities/UserGamificationProfile.h"
#include "server-model/entities/UserSession.h"
#include "server-model/entities/UserSessionMessage.h"
#include "server-model/entities/WorkflowPattern.h"
#include "server-model/modeling/DbContext.h"
#include "server-model/modeling/DbContextOptions.h"
#include "server-model/modeling/DbSet.h"
#include "server-model/modeling/ModelBuilder.h"

namespace Velmora::ServerModel::Models {

// The data context of the service's main schema. It maps tables that exist in the database and
// keeps no schema history: its configuration states what the modelling conventions would not
// produce by themselves. Entity sets stand in declaration order; OnModelCreating applies one
// configuration step per configured entity type, in a fixed order.
class VelmoraContext : public Modeling::DbContext {
public:
    // Takes the options by value and moves them into the base class, so a caller can pass a named
    // object to keep its own or move it in. The template argument ties the options to this context
    // type, and explicit prevents a silent conversion from options to a context.
    explicit VelmoraContext(Modeling::DbContextOptions<VelmoraContext> options);

    // This set and the next nine, through UserBehaviorProfiles, have no step in OnModelCreating.
    // Their types rely on the modelling conventions and on what is declared beside the entity
    // itself.
    Modeling::DbSet<BehaviorDomain> BehaviorDomains;
    Modeling::DbSet<BehaviorIntent> BehaviorIntents;
    Modeling::DbSet<MessageBehaviorClassification> MessageBehaviorClassifications;
    Modeling::DbSet<UserSession> UserSessions;
    Modeling::DbSet<UserSessionMessage> UserSessionMessages;
    Modeling::DbSet<TaxonomyProposal> TaxonomyProposals;
    // The key of this entity is the string RunKey, named by a DeclaredKey specialization in the
    // entity's header. That specialization has to be visible where the model is built, which
    // including the header here ensures.
    Modeling::DbSet<BehaviorIntelligenceRun> BehaviorIntelligenceRuns;
    Modeling::DbSet<WorkflowPattern> WorkflowPatterns;
    Modeling::DbSet<SessionWorkflow> SessionWorkflows;
    Modeling::DbSet<UserBehaviorProfile> UserBehaviorProfiles;
    Modeling::DbSet<Agreement> Agreements;
    Modeling::DbSet<AgreementTranslation> AgreementTranslations;
    Modeling::DbSet<Announcement> Announcements;
    Modeling::DbSet<AnnouncementRead> AnnouncementReads;
    Modeling::DbSet<AnnouncementTranslation> AnnouncementTranslations;
    Modeling::DbSet<AspNetUser> AspNetUsers;
    Modeling::DbSet<AspNetUserDeletionRequest> AspNetUserDeletionRequests;
    Modeling::DbSet<BannedUser> BannedUsers;
    Modeling::DbSet<CitationHistory> CitationHistories;
    Modeling::DbSet<Message> Messages;
    Modeling::DbSet<MessageImage> MessageImages;
    Modeling::DbSet<MessageStatistic> MessageStatistics;
    Modeling::DbSet<Resource> Resources;
    Modeling::DbSet<ResourceAccessLog> ResourceAccessLogs;
    Modeling::DbSet<ResourceCategory> ResourceCategories;
    Modeling::DbSet<ResourceCategoryRelationship> ResourceCategoryRelationships;
    Modeling::DbSet<ResourceVersion> ResourceVersions;
    // ResourceFigure has no configuration step, although ResourceFigureAnnotation, the type of the
    // next set, does have one.
    Modeling::DbSet<ResourceFigure> ResourceFigures;
    Modeling::DbSet<ResourceFigureAnnotation> ResourceFigureAnnotations;
    Modeling::DbSet<SharedMessage> SharedMessages;
    Modeling::DbSet<Thread> Threads;
    Modeling::DbSet<TrendingTopic> TrendingTopics;
    Modeling::DbSet<TrendingTopicTranslation> TrendingTopicTranslations;
    Modeling::DbSet<UserAgreement> UserAgreements;
    Modeling::DbSet<UserDeviceInfo> UserDeviceInfos;
    Modeling::DbSet<BadgeDefinition> BadgeDefinitions;
    Modeling::DbSet<UserBadge> UserBadges;
    Modeling::DbSet<UserGamificationProfile> UserGamificationProfiles;
    Modeling::DbSet<PointsHistory> PointsHistories;
    Modeling::DbSet<UserContribution> UserContributions;
    // EngagementEvent has a navigation to AspNetUser, but AspNetUser has no collection of events.
    // The events of a member are therefore found through this set and not from the member object.
    Modeling::DbSet<EngagementEvent> EngagementEvents;
    Modeling::DbSet<RetrievalCandidateReview> RetrievalCandidateReviews;
    Modeling::DbSet<UnverifiedClaim> UnverifiedClaims;
    // This set and the two after it have no configuration step either, so a column setting for one
    // of them needs a new step function as well as its line in OnModelCreating.
    Modeling::DbSet<DeviceReference> DeviceReferences;
    Modeling::DbSet<DrugReference> DrugReferences;
    Modeling::DbSet<GuidanceWorkflowSession> GuidanceWorkflowSessions;

    // The model of this context type, built on first use.
    static const Modeling::Model& BuiltModel();

    // Static, so it needs no context object: the constructor asks for the model while its base
    // class is still being initialized. It registers steps on the given builder and touches no set
    // or other context state.
    static void OnModelCreating(Modeling::ModelBuilder& builder);

    // After the class name come the bases, then the public, protected and private members; the
    // last two groups are empty. A name that is not a member fails to compile, but a set left out
    // of the list still compiles and is merely absent from the description, so code that walks the
    // described members passes it by.
    BOOST_DESCRIBE_CLASS(
        VelmoraContext, (Modeling::DbContext),
        (BehaviorDomains, BehaviorIntents, MessageBehaviorClassifications, UserSessions,
         UserSessionMessages, TaxonomyProposals, BehaviorIntelligenceRuns, WorkflowPatterns,
         SessionWorkflows, UserBehaviorProfiles, Agreements, AgreementTranslations, Announcements,
         AnnouncementReads, AnnouncementTranslations, AspNetUsers, AspNetUserDeletionRequests,
         BannedUsers, CitationHistories, Messages, MessageImages, MessageStatistics, Resources,
         ResourceAccessLogs, ResourceCategories, ResourceCategoryRelationships, ResourceVersions,
         ResourceFigures, ResourceFigureAnnotations, SharedMessages, Threads, TrendingTopics,
         TrendingTopicTranslations, UserAgreements, UserDeviceInfos, BadgeDefinitions, UserBadges,
         UserGamificationProfiles, PointsHistories, UserContributions, EngagementEvents,
         RetrievalCandidateReviews, UnverifiedClaims, DeviceReferences, DrugReferences,
         GuidanceWorkflowSessions),
        (), ())
};

}  // namespace Velmora::ServerModel::Models
