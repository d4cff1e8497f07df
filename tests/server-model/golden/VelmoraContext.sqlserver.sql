CREATE TABLE [BehaviorDomains] (
    [BehaviorDomainId] int IDENTITY(1, 1) NOT NULL,
    [DomainKey] nvarchar(max) NULL,
    [DisplayName] nvarchar(max) NULL,
    [Description] nvarchar(max) NULL,
    [IsActive] bit NOT NULL,
    [DateCreated] datetime2 NOT NULL,
    [DateDeactivated] datetime2 NULL,
    CONSTRAINT [PK_BehaviorDomains] PRIMARY KEY ([BehaviorDomainId])
);
GO

CREATE TABLE [BehaviorIntents] (
    [BehaviorIntentId] int IDENTITY(1, 1) NOT NULL,
    [IntentKey] nvarchar(max) NULL,
    [DisplayName] nvarchar(max) NULL,
    [Description] nvarchar(max) NULL,
    [IsActive] bit NOT NULL,
    [DateCreated] datetime2 NOT NULL,
    [DateDeactivated] datetime2 NULL,
    CONSTRAINT [PK_BehaviorIntents] PRIMARY KEY ([BehaviorIntentId])
);
GO

CREATE TABLE [MessageBehaviorClassifications] (
    [ClassificationId] bigint IDENTITY(1, 1) NOT NULL,
    [MessageId] int NOT NULL,
    [BehaviorDomainId] int NOT NULL,
    [DomainConfidence] decimal(18, 4) NOT NULL,
    [IsPrimaryDomain] bit NOT NULL,
    [BehaviorIntentId] int NOT NULL,
    [IntentConfidence] decimal(18, 4) NOT NULL,
    [ComplexityTier] tinyint NOT NULL,
    [IsCaseBased] bit NOT NULL,
    [HasSpecificValues] bit NOT NULL,
    [ClassifierVersion] nvarchar(max) NULL,
    [DateCreated] datetime2 NOT NULL,
    CONSTRAINT [PK_MessageBehaviorClassifications] PRIMARY KEY ([ClassificationId])
);
GO

CREATE TABLE [UserSessions] (
    [UserSessionId] bigint IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(max) NULL,
    [StartedAt] datetime2 NOT NULL,
    [EndedAt] datetime2 NOT NULL,
    [MessageCount] int NOT NULL,
    [ThreadCount] int NOT NULL,
    [SessionVersion] nvarchar(max) NULL,
    [DateComputed] datetime2 NOT NULL,
    CONSTRAINT [PK_UserSessions] PRIMARY KEY ([UserSessionId])
);
GO

CREATE TABLE [UserSessionMessages] (
    [UserSessionId] bigint NOT NULL,
    [MessageId] int NOT NULL,
    [SequenceInSession] int NOT NULL,
    CONSTRAINT [PK_UserSessionMessages] PRIMARY KEY ([UserSessionId], [MessageId])
);
GO

CREATE TABLE [TaxonomyProposals] (
    [ProposalId] int IDENTITY(1, 1) NOT NULL,
    [TaxonomyType] nvarchar(max) NULL,
    [SuggestedKey] nvarchar(max) NULL,
    [DisplayName] nvarchar(max) NULL,
    [Description] nvarchar(max) NULL,
    [SampleEntityIds] nvarchar(max) NULL,
    [EstimatedVolume] int NOT NULL,
    [Status] nvarchar(max) NULL,
    [DateCreated] datetime2 NOT NULL,
    [DateResolved] datetime2 NULL,
    CONSTRAINT [PK_TaxonomyProposals] PRIMARY KEY ([ProposalId])
);
GO

CREATE TABLE [BehaviorIntelligenceRuns] (
    [RunKey] nvarchar(450) NOT NULL,
    [LastProcessedMessageId] int NULL,
    [LastProcessedAt] datetime2 NOT NULL,
    CONSTRAINT [PK_BehaviorIntelligenceRuns] PRIMARY KEY ([RunKey])
);
GO

CREATE TABLE [WorkflowPatterns] (
    [WorkflowPatternId] int IDENTITY(1, 1) NOT NULL,
    [WorkflowKey] nvarchar(max) NULL,
    [DisplayName] nvarchar(max) NULL,
    [Description] nvarchar(max) NULL,
    [IsActive] bit NOT NULL,
    [DateCreated] datetime2 NOT NULL,
    [DateDeactivated] datetime2 NULL,
    CONSTRAINT [PK_WorkflowPatterns] PRIMARY KEY ([WorkflowPatternId])
);
GO

CREATE TABLE [SessionWorkflows] (
    [SessionWorkflowId] bigint IDENTITY(1, 1) NOT NULL,
    [UserSessionId] bigint NOT NULL,
    [WorkflowPatternId] int NOT NULL,
    [Confidence] decimal(18, 4) NOT NULL,
    [InferrerVersion] nvarchar(max) NULL,
    [DateCreated] datetime2 NOT NULL,
    CONSTRAINT [PK_SessionWorkflows] PRIMARY KEY ([SessionWorkflowId])
);
GO

CREATE TABLE [UserBehaviorProfiles] (
    [AspNetUserId] nvarchar(450) NOT NULL,
    [FirstClassifiedAt] datetime2 NULL,
    [LastClassifiedAt] datetime2 NULL,
    [TotalClassifiedMessages] int NOT NULL,
    [TotalSessions] int NOT NULL,
    [EligibleSessions] int NOT NULL,
    [DomainDistribution] nvarchar(max) NULL,
    [IntentDistribution] nvarchar(max) NULL,
    [WorkflowDistribution] nvarchar(max) NULL,
    [PrimaryDomainKey] nvarchar(max) NULL,
    [PrimaryIntentKey] nvarchar(max) NULL,
    [PrimaryWorkflowKey] nvarchar(max) NULL,
    [DomainBreadth] int NOT NULL,
    [IntentBreadth] int NOT NULL,
    [EvidenceSeekingScore] decimal(18, 4) NOT NULL,
    [StandardsRelianceScore] decimal(18, 4) NOT NULL,
    [CaseReasoningScore] decimal(18, 4) NOT NULL,
    [DepthScore] decimal(18, 4) NOT NULL,
    [SessionDepthMedian] decimal(18, 4) NOT NULL,
    [RepeatWorkflowRate] decimal(18, 4) NOT NULL,
    [TemporalBurstiness] decimal(18, 4) NOT NULL,
    [ProfileVersion] nvarchar(max) NULL,
    [DateComputed] datetime2 NOT NULL,
    CONSTRAINT [PK_UserBehaviorProfiles] PRIMARY KEY ([AspNetUserId])
);
GO

CREATE TABLE [Agreements] (
    [AgreementId] int NOT NULL,
    [Title] nvarchar(50) NULL,
    [EffectiveDate] datetime NOT NULL,
    [IsRequired] bit NOT NULL,
    [Content] nvarchar(max) NULL,
    [AgreementTypeId] int NOT NULL,
    CONSTRAINT [PK_Agreements] PRIMARY KEY ([AgreementId])
);
GO

CREATE TABLE [AgreementTranslations] (
    [AgreementTranslationId] int IDENTITY(1, 1) NOT NULL,
    [AgreementId] int NOT NULL,
    [LanguageCode] nvarchar(10) NOT NULL,
    [Title] nvarchar(200) NOT NULL,
    [Content] nvarchar(max) NOT NULL,
    [DateCreated] datetime NOT NULL CONSTRAINT [DF_AgreementTranslations_DateCreated] DEFAULT (getutcdate()),
    CONSTRAINT [PK_AgreementTranslations] PRIMARY KEY ([AgreementTranslationId])
);
GO

CREATE TABLE [Announcements] (
    [AnnouncementId] int IDENTITY(1, 1) NOT NULL,
    [Date] datetime NOT NULL,
    [Title] nvarchar(200) NOT NULL,
    [Content] nvarchar(max) NOT NULL,
    [DateCreated] datetime NOT NULL CONSTRAINT [DF_Announcements_DateCreated] DEFAULT (getutcdate()),
    [LastModified] datetime NOT NULL CONSTRAINT [DF_Announcements_LastModified] DEFAULT (getutcdate()),
    CONSTRAINT [PK_Announcements] PRIMARY KEY ([AnnouncementId])
);
GO

CREATE TABLE [AnnouncementReads] (
    [AnnouncmentReadId] int IDENTITY(1, 1) NOT NULL,
    [AnnouncementId] int NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [DateCreated] datetime NOT NULL CONSTRAINT [DF_AnnouncementReads_DateCreated] DEFAULT (getutcdate()),
    CONSTRAINT [PK_AnnouncementReads] PRIMARY KEY ([AnnouncmentReadId])
);
GO

CREATE TABLE [AnnouncementTranslations] (
    [AnnouncementTranslationId] int IDENTITY(1, 1) NOT NULL,
    [AnnouncementId] int NOT NULL,
    [LanguageCode] nvarchar(10) NOT NULL,
    [Title] nvarchar(200) NOT NULL,
    [Content] nvarchar(max) NOT NULL,
    [DateCreated] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_AnnouncementTranslations] PRIMARY KEY ([AnnouncementTranslationId])
);
GO

CREATE TABLE [AspNetUsers] (
    [Id] nvarchar(450) NOT NULL,
    [UserName] nvarchar(256) NULL,
    [NormalizedUserName] nvarchar(256) NULL,
    [Email] nvarchar(256) NULL,
    [NormalizedEmail] nvarchar(256) NULL,
    [EmailConfirmed] bit NOT NULL,
    [PasswordHash] nvarchar(max) NULL,
    [SecurityStamp] nvarchar(max) NULL,
    [ConcurrencyStamp] nvarchar(max) NULL,
    [PhoneNumber] nvarchar(max) NULL,
    [PhoneNumberConfirmed] bit NOT NULL,
    [TwoFactorEnabled] bit NOT NULL,
    [LockoutEnd] datetimeoffset NULL,
    [LockoutEnabled] bit NOT NULL,
    [AccessFailedCount] int NOT NULL,
    [ExternalUserId] nvarchar(max) NULL,
    [FirstName] nvarchar(max) NULL,
    [FullName] nvarchar(max) NULL,
    [LastName] nvarchar(max) NULL,
    [Prefix] nvarchar(max) NULL,
    [LastLoginDate] datetime2 NOT NULL,
    [Country] nvarchar(max) NULL,
    [Gender] nvarchar(max) NULL,
    [MemberType] nvarchar(max) NULL,
    [ProfessionalCategories] nvarchar(max) NULL,
    [StateProvince] nvarchar(max) NULL,
    [BirthDate] datetime2 NULL,
    [MemberCategory] nvarchar(max) NULL,
    [DateCreated] datetime2 NOT NULL,
    [CustomOutputFormatInstruction] nvarchar(max) NULL,
    [PreferredChatLanguage] nvarchar(max) NULL,
    [PreferredOutputFormat] nvarchar(max) NULL,
    [PreferredLanguage] nvarchar(max) NULL,
    [GamificationEnabled] bit NOT NULL,
    [PersonaPromptingEnabled] bit NOT NULL,
    CONSTRAINT [PK_AspNetUsers] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [AspNetUserDeletionRequests] (
    [AspNetUserDeletionRequestId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [DateCreated] datetime NOT NULL CONSTRAINT [DF_AspNetUserDeletionRequests_DateCreated] DEFAULT (getutcdate()),
    CONSTRAINT [PK_AspNetUserDeletionRequests] PRIMARY KEY ([AspNetUserDeletionRequestId])
);
GO

CREATE TABLE [BannedUsers] (
    [BannedUserId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [BannedThrough] datetime NOT NULL,
    [Reason] nvarchar(max) NULL,
    [BannedBy] nvarchar(450) NULL,
    [DateCreated] datetime NOT NULL CONSTRAINT [DF_BannedUsers_DateCreated] DEFAULT (getutcdate()),
    CONSTRAINT [PK_BannedUsers] PRIMARY KEY ([BannedUserId])
);
GO

CREATE TABLE [CitationHistory] (
    [CitationHistoryId] int IDENTITY(1, 1) NOT NULL,
    [MessageId] int NOT NULL,
    [ResourceId] int NOT NULL,
    [PageNumber] int NOT NULL,
    [Phrase] nvarchar(max) NOT NULL,
    [DateCreated] datetime NOT NULL,
    [ResourceVersionId] int NULL,
    CONSTRAINT [PK_CitationHistory] PRIMARY KEY ([CitationHistoryId])
);
GO

CREATE TABLE [Messages] (
    [MessageId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [ThreadId] int NOT NULL,
    [MessageRoleId] int NOT NULL,
    [MessageTypeId] int NOT NULL,
    [Text] nvarchar(max) NOT NULL,
    [OpenAIMessageId] nvarchar(100) NULL,
    [ModerationStatusTypeId] int NOT NULL CONSTRAINT [DF_Messages_ModerationStatusTypeId] DEFAULT 0,
    [ModeratedDate] datetime NULL,
    [DateCreated] datetime NOT NULL CONSTRAINT [DF_Messages_DateCreated] DEFAULT (getutcdate()),
    [PatientHandoutText] nvarchar(max) NULL,
    [StudyText] nvarchar(max) NULL,
    [KeyTakeawaysText] nvarchar(max) NULL,
    [PatientHandoutTextV7] nvarchar(max) NULL,
    [StudyTextV7] nvarchar(max) NULL,
    [KeyTakeawaysTextV7] nvarchar(max) NULL,
    CONSTRAINT [PK_Messages] PRIMARY KEY ([MessageId])
);
GO

CREATE TABLE [MessageImages] (
    [MessageImageId] int IDENTITY(1, 1) NOT NULL,
    [MessageId] int NOT NULL,
    [ImageUrl] nvarchar(500) NOT NULL,
    [FileName] nvarchar(255) NULL,
    [FileSize] bigint NULL,
    [ContentType] nvarchar(50) NULL,
    [UploadedAt] datetime NOT NULL CONSTRAINT [DF_MessageImages_UploadedAt] DEFAULT (getutcdate()),
    CONSTRAINT [PK_MessageImages_MessageImageId] PRIMARY KEY ([MessageImageId])
);
GO

CREATE TABLE [MessageStatistics] (
    [MessageStatisticId] int IDENTITY(1, 1) NOT NULL,
    [MessageId] int NOT NULL,
    [InputTokens] bigint NULL,
    [OutputTokens] bigint NULL,
    [Model] nvarchar(50) NULL,
    [UserSentimentTypeId] int NULL,
    [IsUnanswerable] bit NULL,
    [HasNoCitations] bit NULL,
    [Language] nvarchar(150) NULL,
    [ClientAppVersion] nvarchar(50) NULL,
    [ClientAppBuild] nvarchar(50) NULL,
    [Platform] nvarchar(20) NULL,
    [ChatApiVersion] nvarchar(50) NULL,
    CONSTRAINT [PK_MessageStatistics] PRIMARY KEY ([MessageStatisticId])
);
GO

CREATE TABLE [Resources] (
    [ResourceId] int NOT NULL,
    [Title] nvarchar(100) NOT NULL,
    [FileName] nvarchar(max) NOT NULL,
    [Description] nvarchar(max) NULL,
    [CoverImageUrl] nvarchar(max) NOT NULL,
    [IsActive] bit NOT NULL,
    [IsNew] bit NOT NULL,
    [DateCreated] datetime NOT NULL,
    [CurrentResourceVersionId] int NULL,
    [Priority] int NOT NULL DEFAULT 10,
    [PublishDate] datetime NULL,
    [ExternalUrl] nvarchar(500) NULL,
    [IncludeInResourceLibrary] bit NOT NULL DEFAULT CAST(1 AS bit),
    CONSTRAINT [PK_Resources] PRIMARY KEY ([ResourceId])
);
GO

CREATE TABLE [ResourceAccessLog] (
    [ResourceAccessLogId] int IDENTITY(1, 1) NOT NULL,
    [ResourceId] int NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [Origin] nvarchar(50) NULL,
    [StartingPageNumber] int NULL,
    [DateCreated] datetime NOT NULL,
    CONSTRAINT [PK_ResourceAccessLog] PRIMARY KEY ([ResourceAccessLogId])
);
GO

CREATE TABLE [ResourceCategories] (
    [ResourceCategoryId] int NOT NULL,
    [Category] nvarchar(50) NOT NULL,
    [Order] int NOT NULL,
    CONSTRAINT [PK_ResourceCategories] PRIMARY KEY ([ResourceCategoryId])
);
GO

CREATE TABLE [ResourceCategoryRelationships] (
    [ResourceCategoryRelationshipId] int IDENTITY(1, 1) NOT NULL,
    [ResourceId] int NOT NULL,
    [ResourceCategoryId] int NOT NULL,
    [ResourceCategoryOrder] int NOT NULL,
    CONSTRAINT [PK_ResourceCategoryRelationships] PRIMARY KEY ([ResourceCategoryRelationshipId])
);
GO

CREATE TABLE [ResourceVersions] (
    [ResourceVersionId] int IDENTITY(1, 1) NOT NULL,
    [ResourceId] int NOT NULL,
    [VersionNumber] int NOT NULL,
    [FileName] nvarchar(500) NOT NULL,
    [DateCreated] datetime2 NOT NULL DEFAULT (sysutcdatetime()),
    [VersionNotes] nvarchar(max) NULL,
    CONSTRAINT [PK_ResourceVersions_ResourceVersionId] PRIMARY KEY ([ResourceVersionId])
);
GO

CREATE TABLE [ResourceFigures] (
    [ResourceFigureId] int IDENTITY(1, 1) NOT NULL,
    [ResourceId] int NOT NULL,
    [PageNumber] int NOT NULL,
    [ImageUrl] nvarchar(max) NULL,
    [FigureType] nvarchar(max) NULL,
    [Description] nvarchar(max) NULL,
    [ArticleTitle] nvarchar(max) NULL,
    [SectionHeading] nvarchar(max) NULL,
    [CaptionText] nvarchar(max) NULL,
    [CreatedAt] datetime2 NOT NULL,
    CONSTRAINT [PK_ResourceFigures] PRIMARY KEY ([ResourceFigureId])
);
GO

CREATE TABLE [ResourceFigureAnnotations] (
    [ResourceFigureAnnotationId] int IDENTITY(1, 1) NOT NULL,
    [ResourceFigureId] int NOT NULL,
    [CalloutsJson] nvarchar(max) NOT NULL,
    [ModelVersion] nvarchar(50) NOT NULL DEFAULT N'callouts-v1',
    [GeneratedAt] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_ResourceFigureAnnotations] PRIMARY KEY ([ResourceFigureAnnotationId])
);
GO

CREATE TABLE [SharedMessages] (
    [SharedMessageId] int IDENTITY(1, 1) NOT NULL,
    [ShareToken] uniqueidentifier NOT NULL,
    [MessageId] int NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [DateCreated] datetime NOT NULL DEFAULT (sysutcdatetime()),
    [ExpirationDate] datetime NULL,
    [IsActive] bit NOT NULL,
    CONSTRAINT [PK_SharedMessages] PRIMARY KEY ([SharedMessageId])
);
GO

CREATE TABLE [Threads] (
    [ThreadId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [Title] nvarchar(255) NULL,
    [IsArchived] bit NOT NULL CONSTRAINT [DF_Threads_IsArchived] DEFAULT CAST(0 AS bit),
    [DateCreated] datetime NOT NULL CONSTRAINT [DF_Threads_DateCreated] DEFAULT (getutcdate()),
    [LastUpdated] datetime NOT NULL CONSTRAINT [DF_Threads_LastUpdated] DEFAULT (getutcdate()),
    [SummaryText] nvarchar(max) NULL,
    [SummaryThroughMessageId] int NULL,
    [SummaryGeneratedAt] datetime2 NULL,
    CONSTRAINT [PK_Threads] PRIMARY KEY ([ThreadId])
);
GO

CREATE TABLE [TrendingTopics] (
    [TrendingTopicId] int IDENTITY(1, 1) NOT NULL,
    [Topic] nvarchar(max) NOT NULL,
    [SampleQuestion] nvarchar(max) NOT NULL,
    [IsActive] bit NOT NULL,
    [DateCreated] datetime NOT NULL CONSTRAINT [DF_TrendingTopics_DateCreated] DEFAULT (getutcdate()),
    [DateDeactivated] datetime NULL,
    CONSTRAINT [PK_TrendingTopics] PRIMARY KEY ([TrendingTopicId])
);
GO

CREATE TABLE [TrendingTopicTranslations] (
    [TrendingTopicTranslationId] int IDENTITY(1, 1) NOT NULL,
    [TrendingTopicId] int NOT NULL,
    [LanguageCode] nvarchar(10) NOT NULL,
    [Topic] nvarchar(200) NOT NULL,
    [SampleQuestion] nvarchar(500) NOT NULL,
    [DateCreated] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_TrendingTopicTranslations] PRIMARY KEY ([TrendingTopicTranslationId])
);
GO

CREATE TABLE [UserAgreements] (
    [UserAgreementId] int IDENTITY(1, 1) NOT NULL,
    [AgreementId] int NOT NULL,
    [UserId] nvarchar(450) NOT NULL,
    [DateAgreed] datetime NOT NULL,
    CONSTRAINT [PK_UserAgreements] PRIMARY KEY ([UserAgreementId])
);
GO

CREATE TABLE [UserDeviceInfo] (
    [UserDeviceInfoId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [Platform] nvarchar(100) NULL,
    [Model] nvarchar(200) NULL,
    [Manufacturer] nvarchar(100) NULL,
    [DeviceType] nvarchar(50) NULL,
    [Idiom] nvarchar(50) NULL,
    [OSVersion] nvarchar(50) NULL,
    [AppName] nvarchar(100) NULL,
    [AppVersion] nvarchar(50) NULL,
    [AppBuild] nvarchar(150) NULL,
    [DateCreated] datetime2 NOT NULL DEFAULT (getutcdate()),
    [LastSeen] datetime2 NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_UserDeviceInfo_UserDeviceInfoId] PRIMARY KEY ([UserDeviceInfoId])
);
GO

CREATE TABLE [BadgeDefinitions] (
    [BadgeDefinitionId] int IDENTITY(1, 1) NOT NULL,
    [BadgeKey] nvarchar(100) NOT NULL,
    [Name] nvarchar(200) NOT NULL,
    [Description] nvarchar(500) NOT NULL,
    [Category] nvarchar(50) NOT NULL,
    [Tier] nvarchar(20) NOT NULL,
    [TierOrder] int NOT NULL,
    [IconName] nvarchar(100) NOT NULL,
    [CriteriaType] nvarchar(50) NOT NULL,
    [CriteriaTarget] nvarchar(100) NULL,
    [Threshold] int NOT NULL DEFAULT 1,
    [PointsAwarded] int NOT NULL DEFAULT 0,
    [IsHidden] bit NOT NULL,
    [SortOrder] int NOT NULL,
    [IsActive] bit NOT NULL,
    [DateCreated] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_BadgeDefinitions] PRIMARY KEY ([BadgeDefinitionId])
);
GO

CREATE TABLE [UserBadges] (
    [UserBadgeId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [BadgeDefinitionId] int NOT NULL,
    [CurrentProgress] int NOT NULL,
    [IsEarned] bit NOT NULL,
    [DateEarned] datetime NULL,
    [DateCreated] datetime NOT NULL DEFAULT (getutcdate()),
    [LastUpdated] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_UserBadges] PRIMARY KEY ([UserBadgeId])
);
GO

CREATE TABLE [UserGamificationProfiles] (
    [UserGamificationProfileId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [TotalPoints] int NOT NULL DEFAULT 0,
    [CurrentLevel] int NOT NULL DEFAULT 1,
    [LastActiveDate] date NULL,
    [DateCreated] datetime NOT NULL DEFAULT (getutcdate()),
    [LastUpdated] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_UserGamificationProfiles] PRIMARY KEY ([UserGamificationProfileId])
);
GO

CREATE TABLE [PointsHistory] (
    [PointsHistoryId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [Points] int NOT NULL,
    [ActivityType] nvarchar(50) NOT NULL,
    [Description] nvarchar(200) NULL,
    [RelatedEntityId] int NULL,
    [QualityMultiplier] decimal(18, 4) NOT NULL,
    [DateCreated] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_PointsHistory] PRIMARY KEY ([PointsHistoryId])
);
GO

CREATE TABLE [UserContributions] (
    [ContributionId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [ContributionType] nvarchar(50) NOT NULL,
    [Title] nvarchar(500) NULL,
    [Body] nvarchar(max) NOT NULL,
    [MessageId] int NULL,
    [ErrorCategory] nvarchar(50) NULL,
    [ResourceUrl] nvarchar(2000) NULL,
    [ResourceTopic] nvarchar(500) NULL,
    [Status] nvarchar(50) NOT NULL DEFAULT N'Pending',
    [StaffNotes] nvarchar(max) NULL,
    [ReviewedByUserId] nvarchar(450) NULL,
    [ReviewedAt] datetime NULL,
    [IsFeatured] bit NOT NULL DEFAULT CAST(0 AS bit),
    [DateCreated] datetime NOT NULL DEFAULT (getutcdate()),
    [LastUpdated] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_UserContributions] PRIMARY KEY ([ContributionId])
);
GO

CREATE TABLE [EngagementEvents] (
    [EngagementEventId] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [MessageId] int NULL,
    [EventType] nvarchar(50) NOT NULL,
    [TargetKey] nvarchar(200) NULL,
    [PayloadJson] nvarchar(max) NULL,
    [EventTime] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_EngagementEvents] PRIMARY KEY ([EngagementEventId])
);
GO

CREATE TABLE [RetrievalCandidateReview] (
    [RetrievalCandidateReviewId] int IDENTITY(1, 1) NOT NULL,
    [MessageId] int NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [FeedbackType] int NOT NULL,
    [QueryText] nvarchar(max) NULL,
    [ResponseTextPreview] nvarchar(500) NULL,
    [EngagementCount] int NOT NULL DEFAULT 0,
    [Status] nvarchar(50) NOT NULL DEFAULT N'Pending',
    [StaffNotes] nvarchar(max) NULL,
    [FirstSeenAt] datetime NOT NULL DEFAULT (getutcdate()),
    [LastReviewedAt] datetime NULL,
    CONSTRAINT [PK_RetrievalCandidateReview] PRIMARY KEY ([RetrievalCandidateReviewId])
);
GO

CREATE TABLE [UnverifiedClaims] (
    [UnverifiedClaimId] int IDENTITY(1, 1) NOT NULL,
    [MessageId] int NULL,
    [AspNetUserId] nvarchar(450) NULL,
    [ClaimText] nvarchar(2000) NOT NULL,
    [CitedRef] nvarchar(100) NULL,
    [VerificationReason] nvarchar(100) NOT NULL,
    [Status] nvarchar(50) NOT NULL DEFAULT N'Pending',
    [DateCreated] datetime NOT NULL DEFAULT (getutcdate()),
    CONSTRAINT [PK_UnverifiedClaims] PRIMARY KEY ([UnverifiedClaimId])
);
GO

CREATE TABLE [DeviceReferences] (
    [DeviceReferenceId] int IDENTITY(1, 1) NOT NULL,
    [BrandName] nvarchar(max) NULL,
    [Manufacturer] nvarchar(max) NULL,
    [TherapyName] nvarchar(max) NULL,
    [TherapySearchTerms] nvarchar(max) NULL,
    [Aliases] nvarchar(max) NULL,
    [Description] nvarchar(max) NULL,
    [IsActive] bit NOT NULL,
    [DateCreated] datetime2 NOT NULL,
    [DateModified] datetime2 NULL,
    CONSTRAINT [PK_DeviceReferences] PRIMARY KEY ([DeviceReferenceId])
);
GO

CREATE TABLE [DrugReferences] (
    [DrugReferenceId] int IDENTITY(1, 1) NOT NULL,
    [BrandName] nvarchar(max) NULL,
    [Manufacturer] nvarchar(max) NULL,
    [GenericName] nvarchar(max) NULL,
    [ActiveIngredients] nvarchar(max) NULL,
    [SearchTerms] nvarchar(max) NULL,
    [Aliases] nvarchar(max) NULL,
    [PharmClass] nvarchar(max) NULL,
    [Description] nvarchar(max) NULL,
    [IsActive] bit NOT NULL,
    [DateCreated] datetime2 NOT NULL,
    [DateModified] datetime2 NULL,
    CONSTRAINT [PK_DrugReferences] PRIMARY KEY ([DrugReferenceId])
);
GO

CREATE TABLE [GuidanceWorkflowSessions] (
    [GuidanceWorkflowSessionId] int IDENTITY(1, 1) NOT NULL,
    [ThreadId] int NOT NULL,
    [AspNetUserId] nvarchar(max) NULL,
    [WorkflowKey] nvarchar(max) NULL,
    [Status] nvarchar(max) NULL,
    [StateJson] nvarchar(max) NULL,
    [EvidenceXml] nvarchar(max) NULL,
    [IsActive] bit NOT NULL,
    [DateCreated] datetime2 NOT NULL,
    [LastUpdated] datetime2 NOT NULL,
    CONSTRAINT [PK_GuidanceWorkflowSessions] PRIMARY KEY ([GuidanceWorkflowSessionId])
);
GO

CREATE UNIQUE INDEX [IX_AgreementTranslations_AgreementId_LanguageCode] ON [AgreementTranslations] ([AgreementId], [LanguageCode]);
GO

CREATE UNIQUE INDEX [IX_AnnouncementTranslations_AnnouncementId_LanguageCode] ON [AnnouncementTranslations] ([AnnouncementId], [LanguageCode]);
GO

CREATE INDEX [EmailIndex] ON [AspNetUsers] ([NormalizedEmail]);
GO

CREATE UNIQUE INDEX [UserNameIndex] ON [AspNetUsers] ([NormalizedUserName]) WHERE [NormalizedUserName] IS NOT NULL;
GO

CREATE INDEX [IX_Messages_ThreadId_DateCreated] ON [Messages] ([ThreadId], [DateCreated] DESC);
GO

CREATE INDEX [IX_MessageImages_MessageId] ON [MessageImages] ([MessageId]);
GO

CREATE INDEX [IX_MessageStatistics_MessageId] ON [MessageStatistics] ([MessageId]);
GO

CREATE INDEX [IX_MessageStatistics_ClientAppBuild] ON [MessageStatistics] ([ClientAppBuild]);
GO

CREATE INDEX [IX_ResourceVersions_ResourceId] ON [ResourceVersions] ([ResourceId]);
GO

CREATE UNIQUE INDEX [IX_ResourceVersions_ResourceId_VersionNumber] ON [ResourceVersions] ([ResourceId], [VersionNumber]);
GO

CREATE UNIQUE INDEX [IX_ResourceFigureAnnotations_ResourceFigureId_ModelVersion] ON [ResourceFigureAnnotations] ([ResourceFigureId], [ModelVersion]);
GO

CREATE UNIQUE INDEX [IX_SharedMessages_ShareToken] ON [SharedMessages] ([ShareToken]);
GO

CREATE INDEX [IX_SharedMessages_MessageId] ON [SharedMessages] ([MessageId]);
GO

CREATE INDEX [IX_Threads_AspNetUserId] ON [Threads] ([AspNetUserId]);
GO

CREATE INDEX [IX_Threads_Owner] ON [Threads] ([AspNetUserId]);
GO

CREATE UNIQUE INDEX [IX_TrendingTopicTranslations_TrendingTopicId_LanguageCode] ON [TrendingTopicTranslations] ([TrendingTopicId], [LanguageCode]);
GO

CREATE INDEX [IX_UserDeviceInfo_AspNetUserId] ON [UserDeviceInfo] ([AspNetUserId]);
GO

CREATE UNIQUE INDEX [IX_BadgeDefinitions_BadgeKey] ON [BadgeDefinitions] ([BadgeKey]);
GO

CREATE INDEX [IX_BadgeDefinitions_Category] ON [BadgeDefinitions] ([Category]);
GO

CREATE INDEX [IX_BadgeDefinitions_Tier] ON [BadgeDefinitions] ([Tier]);
GO

CREATE INDEX [IX_UserBadges_AspNetUserId] ON [UserBadges] ([AspNetUserId]);
GO

CREATE INDEX [IX_UserBadges_AspNetUserId_IsEarned] ON [UserBadges] ([AspNetUserId], [IsEarned]);
GO

CREATE UNIQUE INDEX [IX_UserBadges_AspNetUserId_BadgeDefinitionId] ON [UserBadges] ([AspNetUserId], [BadgeDefinitionId]);
GO

CREATE UNIQUE INDEX [IX_UserGamificationProfiles_AspNetUserId] ON [UserGamificationProfiles] ([AspNetUserId]);
GO

CREATE INDEX [IX_PointsHistory_AspNetUserId] ON [PointsHistory] ([AspNetUserId]);
GO

CREATE INDEX [IX_PointsHistory_DateCreated] ON [PointsHistory] ([DateCreated] DESC);
GO

CREATE INDEX [IX_PointsHistory_AspNetUserId_ActivityType_DateCreated] ON [PointsHistory] ([AspNetUserId], [ActivityType], [DateCreated]);
GO

CREATE INDEX [IX_UserContributions_AspNetUserId] ON [UserContributions] ([AspNetUserId]);
GO

CREATE INDEX [IX_UserContributions_DateCreated] ON [UserContributions] ([DateCreated] DESC);
GO

CREATE INDEX [IX_UserContributions_ContributionType_Status] ON [UserContributions] ([ContributionType], [Status]);
GO

CREATE INDEX [IX_EngagementEvents_AspNetUserId_EventTime] ON [EngagementEvents] ([AspNetUserId], [EventTime] DESC);
GO

CREATE INDEX [IX_EngagementEvents_MessageId] ON [EngagementEvents] ([MessageId]) WHERE [MessageId] IS NOT NULL;
GO

CREATE INDEX [IX_EngagementEvents_EventType_EventTime] ON [EngagementEvents] ([EventType], [EventTime] DESC);
GO

CREATE UNIQUE INDEX [IX_RetrievalCandidateReview_MessageId] ON [RetrievalCandidateReview] ([MessageId]);
GO

CREATE INDEX [IX_RetrievalCandidateReview_Status_FirstSeenAt] ON [RetrievalCandidateReview] ([Status], [FirstSeenAt] DESC);
GO

CREATE INDEX [IX_UnverifiedClaims_Status_DateCreated] ON [UnverifiedClaims] ([Status], [DateCreated] DESC);
GO

ALTER TABLE [MessageBehaviorClassifications] ADD CONSTRAINT [FK_MessageBehaviorClassifications_BehaviorDomains_BehaviorDomainId] FOREIGN KEY ([BehaviorDomainId]) REFERENCES [BehaviorDomains] ([BehaviorDomainId]) ON DELETE CASCADE;
GO

ALTER TABLE [MessageBehaviorClassifications] ADD CONSTRAINT [FK_MessageBehaviorClassifications_BehaviorIntents_BehaviorIntentId] FOREIGN KEY ([BehaviorIntentId]) REFERENCES [BehaviorIntents] ([BehaviorIntentId]) ON DELETE CASCADE;
GO

ALTER TABLE [UserSessionMessages] ADD CONSTRAINT [FK_UserSessionMessages_UserSessions_UserSessionId] FOREIGN KEY ([UserSessionId]) REFERENCES [UserSessions] ([UserSessionId]) ON DELETE CASCADE;
GO

ALTER TABLE [SessionWorkflows] ADD CONSTRAINT [FK_SessionWorkflows_UserSessions_UserSessionId] FOREIGN KEY ([UserSessionId]) REFERENCES [UserSessions] ([UserSessionId]) ON DELETE CASCADE;
GO

ALTER TABLE [SessionWorkflows] ADD CONSTRAINT [FK_SessionWorkflows_WorkflowPatterns_WorkflowPatternId] FOREIGN KEY ([WorkflowPatternId]) REFERENCES [WorkflowPatterns] ([WorkflowPatternId]) ON DELETE CASCADE;
GO

ALTER TABLE [AgreementTranslations] ADD CONSTRAINT [FK_AgreementTranslations_Agreements] FOREIGN KEY ([AgreementId]) REFERENCES [Agreements] ([AgreementId]) ON DELETE CASCADE;
GO

ALTER TABLE [AnnouncementReads] ADD CONSTRAINT [FK_AnnouncementReads_Announcements] FOREIGN KEY ([AnnouncementId]) REFERENCES [Announcements] ([AnnouncementId]) ON DELETE NO ACTION;
GO

ALTER TABLE [AnnouncementReads] ADD CONSTRAINT [FK_AnnouncementReads_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [AnnouncementTranslations] ADD CONSTRAINT [FK_AnnouncementTranslations_Announcements] FOREIGN KEY ([AnnouncementId]) REFERENCES [Announcements] ([AnnouncementId]) ON DELETE CASCADE;
GO

ALTER TABLE [AspNetUserDeletionRequests] ADD CONSTRAINT [FK_AspNetUserDeletionRequests_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [BannedUsers] ADD CONSTRAINT [FK_BannedUsers_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [CitationHistory] ADD CONSTRAINT [FK_CitationHistory_Messages] FOREIGN KEY ([MessageId]) REFERENCES [Messages] ([MessageId]) ON DELETE NO ACTION;
GO

ALTER TABLE [CitationHistory] ADD CONSTRAINT [FK_CitationHistory_Resources] FOREIGN KEY ([ResourceId]) REFERENCES [Resources] ([ResourceId]) ON DELETE NO ACTION;
GO

ALTER TABLE [CitationHistory] ADD CONSTRAINT [FK_CitationHistory_ResourceVersions] FOREIGN KEY ([ResourceVersionId]) REFERENCES [ResourceVersions] ([ResourceVersionId]) ON DELETE NO ACTION;
GO

ALTER TABLE [Messages] ADD CONSTRAINT [FK_Messages_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [Messages] ADD CONSTRAINT [FK_Messages_Threads] FOREIGN KEY ([ThreadId]) REFERENCES [Threads] ([ThreadId]) ON DELETE CASCADE;
GO

ALTER TABLE [MessageImages] ADD CONSTRAINT [FK_MessageImages_Messages] FOREIGN KEY ([MessageId]) REFERENCES [Messages] ([MessageId]) ON DELETE CASCADE;
GO

ALTER TABLE [MessageStatistics] ADD CONSTRAINT [FK_MessageStatistics_Messages] FOREIGN KEY ([MessageId]) REFERENCES [Messages] ([MessageId]) ON DELETE CASCADE;
GO

ALTER TABLE [Resources] ADD CONSTRAINT [FK_Resources_ResourceVersions] FOREIGN KEY ([CurrentResourceVersionId]) REFERENCES [ResourceVersions] ([ResourceVersionId]) ON DELETE NO ACTION;
GO

ALTER TABLE [ResourceAccessLog] ADD CONSTRAINT [FK_ResourceAccessLog_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [ResourceAccessLog] ADD CONSTRAINT [FK_ResourceAccessLog_Resources] FOREIGN KEY ([ResourceId]) REFERENCES [Resources] ([ResourceId]) ON DELETE NO ACTION;
GO

ALTER TABLE [ResourceCategoryRelationships] ADD CONSTRAINT [FK_ResourceCategoryRelationships_ResourceCategories] FOREIGN KEY ([ResourceCategoryId]) REFERENCES [ResourceCategories] ([ResourceCategoryId]) ON DELETE NO ACTION;
GO

ALTER TABLE [ResourceCategoryRelationships] ADD CONSTRAINT [FK_ResourceCategoryRelationships_Resources] FOREIGN KEY ([ResourceId]) REFERENCES [Resources] ([ResourceId]) ON DELETE NO ACTION;
GO

ALTER TABLE [ResourceVersions] ADD CONSTRAINT [FK_ResourceVersions_Resources] FOREIGN KEY ([ResourceId]) REFERENCES [Resources] ([ResourceId]) ON DELETE CASCADE;
GO

ALTER TABLE [ResourceFigures] ADD CONSTRAINT [FK_ResourceFigures_Resources_ResourceId] FOREIGN KEY ([ResourceId]) REFERENCES [Resources] ([ResourceId]) ON DELETE CASCADE;
GO

ALTER TABLE [ResourceFigureAnnotations] ADD CONSTRAINT [FK_ResourceFigureAnnotations_ResourceFigures] FOREIGN KEY ([ResourceFigureId]) REFERENCES [ResourceFigures] ([ResourceFigureId]) ON DELETE CASCADE;
GO

ALTER TABLE [SharedMessages] ADD CONSTRAINT [FK_SharedMessages_Messages] FOREIGN KEY ([MessageId]) REFERENCES [Messages] ([MessageId]) ON DELETE NO ACTION;
GO

ALTER TABLE [SharedMessages] ADD CONSTRAINT [FK_SharedMessages_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [Threads] ADD CONSTRAINT [FK_Threads_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [TrendingTopicTranslations] ADD CONSTRAINT [FK_TrendingTopicTranslations_TrendingTopics] FOREIGN KEY ([TrendingTopicId]) REFERENCES [TrendingTopics] ([TrendingTopicId]) ON DELETE CASCADE;
GO

ALTER TABLE [UserAgreements] ADD CONSTRAINT [FK_UserAgreements_Agreements] FOREIGN KEY ([AgreementId]) REFERENCES [Agreements] ([AgreementId]) ON DELETE NO ACTION;
GO

ALTER TABLE [UserAgreements] ADD CONSTRAINT [FK_UserAgreements_AspNetUsers] FOREIGN KEY ([UserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [UserDeviceInfo] ADD CONSTRAINT [FK_UserDeviceInfo_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [UserBadges] ADD CONSTRAINT [FK_UserBadges_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [UserBadges] ADD CONSTRAINT [FK_UserBadges_BadgeDefinitions] FOREIGN KEY ([BadgeDefinitionId]) REFERENCES [BadgeDefinitions] ([BadgeDefinitionId]) ON DELETE CASCADE;
GO

ALTER TABLE [UserGamificationProfiles] ADD CONSTRAINT [FK_UserGamificationProfiles_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [PointsHistory] ADD CONSTRAINT [FK_PointsHistory_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [UserContributions] ADD CONSTRAINT [FK_UserContributions_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [EngagementEvents] ADD CONSTRAINT [FK_EngagementEvents_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

