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
    [FullName] nvarchar(max) NULL,
    [FirstName] nvarchar(max) NULL,
    [LastName] nvarchar(max) NULL,
    [Prefix] nvarchar(max) NULL,
    [LastLoginDate] datetime2 NOT NULL,
    [ProfessionalCategories] nvarchar(max) NULL,
    [MemberType] nvarchar(max) NULL,
    [Country] nvarchar(max) NULL,
    [StateProvince] nvarchar(max) NULL,
    [Gender] nvarchar(max) NULL,
    [BirthDate] datetime2 NULL,
    [MemberCategory] nvarchar(max) NULL,
    [DateCreated] datetime2 NOT NULL,
    [PreferredLanguage] nvarchar(max) NULL,
    [PreferredChatLanguage] nvarchar(max) NULL,
    [PreferredOutputFormat] nvarchar(max) NULL,
    [CustomOutputFormatInstruction] nvarchar(max) NULL,
    [GamificationEnabled] bit NOT NULL,
    [PersonaPromptingEnabled] bit NOT NULL,
    CONSTRAINT [PK_AspNetUsers] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [AspNetRoles] (
    [Id] nvarchar(450) NOT NULL,
    [Name] nvarchar(256) NULL,
    [NormalizedName] nvarchar(256) NULL,
    [ConcurrencyStamp] nvarchar(max) NULL,
    CONSTRAINT [PK_AspNetRoles] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [AspNetRoleClaims] (
    [Id] int IDENTITY(1, 1) NOT NULL,
    [RoleId] nvarchar(450) NOT NULL,
    [ClaimType] nvarchar(max) NULL,
    [ClaimValue] nvarchar(max) NULL,
    CONSTRAINT [PK_AspNetRoleClaims] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [AspNetUserClaims] (
    [Id] int IDENTITY(1, 1) NOT NULL,
    [UserId] nvarchar(450) NOT NULL,
    [ClaimType] nvarchar(max) NULL,
    [ClaimValue] nvarchar(max) NULL,
    CONSTRAINT [PK_AspNetUserClaims] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [AspNetUserLogins] (
    [LoginProvider] nvarchar(450) NOT NULL,
    [ProviderKey] nvarchar(450) NOT NULL,
    [ProviderDisplayName] nvarchar(max) NULL,
    [UserId] nvarchar(450) NOT NULL,
    CONSTRAINT [PK_AspNetUserLogins] PRIMARY KEY ([LoginProvider], [ProviderKey])
);
GO

CREATE TABLE [AspNetUserRoles] (
    [UserId] nvarchar(450) NOT NULL,
    [RoleId] nvarchar(450) NOT NULL,
    CONSTRAINT [PK_AspNetUserRoles] PRIMARY KEY ([UserId], [RoleId])
);
GO

CREATE TABLE [AspNetUserTokens] (
    [UserId] nvarchar(450) NOT NULL,
    [LoginProvider] nvarchar(450) NOT NULL,
    [Name] nvarchar(450) NOT NULL,
    [Value] nvarchar(max) NULL,
    CONSTRAINT [PK_AspNetUserTokens] PRIMARY KEY ([UserId], [LoginProvider], [Name])
);
GO

CREATE TABLE [RefreshTokens] (
    [Id] int IDENTITY(1, 1) NOT NULL,
    [Token] nvarchar(max) NOT NULL,
    [UserId] nvarchar(max) NOT NULL,
    [AppType] nvarchar(max) NOT NULL,
    [ExpiryDate] datetime2 NOT NULL,
    [IsRevoked] bit NOT NULL,
    [ReplacedByRefreshTokenId] int NULL,
    [RevokedAt] datetime2 NULL,
    [RowVersion] rowversion NOT NULL,
    CONSTRAINT [PK_RefreshTokens] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [RevokedTokens] (
    [Id] int IDENTITY(1, 1) NOT NULL,
    [Token] nvarchar(max) NOT NULL,
    [RevokedAt] datetime2 NOT NULL,
    CONSTRAINT [PK_RevokedTokens] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [DownloadClickEvents] (
    [Id] int IDENTITY(1, 1) NOT NULL,
    [UserId] nvarchar(450) NOT NULL,
    [Platform] nvarchar(50) NOT NULL,
    [ClickedAt] datetime2 NOT NULL DEFAULT (getdate()),
    CONSTRAINT [PK_DownloadClickEvents] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [UserDeviceTokens] (
    [Id] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [FcmToken] nvarchar(512) NOT NULL,
    [Platform] nvarchar(20) NOT NULL,
    [AppVersion] nvarchar(40) NULL,
    [DeviceModel] nvarchar(100) NULL,
    [InstallId] nvarchar(100) NULL,
    [Timezone] nvarchar(80) NULL,
    [Locale] nvarchar(16) NULL,
    [IsActive] bit NOT NULL,
    [IsEnabled] bit NOT NULL,
    [CreatedUtc] datetime2(3) NOT NULL DEFAULT (sysutcdatetime()),
    [LastSeenUtc] datetime2(3) NOT NULL DEFAULT (sysutcdatetime()),
    [DisabledReason] nvarchar(60) NULL,
    CONSTRAINT [PK_UserDeviceTokens] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [InAppEventContents] (
    [Id] int IDENTITY(1, 1) NOT NULL,
    [EventKey] nvarchar(64) NOT NULL,
    [Locale] nvarchar(10) NOT NULL DEFAULT N'',
    [ContentJson] nvarchar(max) NOT NULL,
    [UpdatedUtc] datetime2(3) NOT NULL DEFAULT (sysutcdatetime()),
    [UpdatedBy] nvarchar(256) NULL,
    CONSTRAINT [PK_InAppEventContents] PRIMARY KEY ([Id])
);
GO

CREATE TABLE [Zentra2026ContestEntries] (
    [Id] int IDENTITY(1, 1) NOT NULL,
    [AspNetUserId] nvarchar(450) NOT NULL,
    [ContestKey] nvarchar(64) NOT NULL,
    [Status] tinyint NOT NULL,
    [EnteredUtc] datetime2(3) NOT NULL DEFAULT (sysutcdatetime()),
    [EnteredAppType] nvarchar(50) NULL,
    [MobileSignInDetectedUtc] datetime2(3) NULL,
    [EligibleUtc] datetime2(3) NULL,
    CONSTRAINT [PK_Zentra2026ContestEntries] PRIMARY KEY ([Id])
);
GO

CREATE INDEX [EmailIndex] ON [AspNetUsers] ([NormalizedEmail]);
GO

CREATE UNIQUE INDEX [UserNameIndex] ON [AspNetUsers] ([NormalizedUserName]) WHERE [NormalizedUserName] IS NOT NULL;
GO

CREATE UNIQUE INDEX [RoleNameIndex] ON [AspNetRoles] ([NormalizedName]) WHERE [NormalizedName] IS NOT NULL;
GO

CREATE INDEX [IX_AspNetRoleClaims_RoleId] ON [AspNetRoleClaims] ([RoleId]);
GO

CREATE INDEX [IX_AspNetUserClaims_UserId] ON [AspNetUserClaims] ([UserId]);
GO

CREATE INDEX [IX_AspNetUserLogins_UserId] ON [AspNetUserLogins] ([UserId]);
GO

CREATE INDEX [IX_AspNetUserRoles_RoleId] ON [AspNetUserRoles] ([RoleId]);
GO

CREATE INDEX [IX_DownloadClickEvents_UserId] ON [DownloadClickEvents] ([UserId]);
GO

CREATE INDEX [IX_DownloadClickEvents_Platform] ON [DownloadClickEvents] ([Platform]);
GO

CREATE UNIQUE INDEX [IX_UserDeviceTokens_AspNetUserId_FcmToken] ON [UserDeviceTokens] ([AspNetUserId], [FcmToken]);
GO

CREATE INDEX [IX_UserDeviceTokens_AspNetUserId] ON [UserDeviceTokens] ([AspNetUserId]);
GO

CREATE INDEX [IX_UserDeviceTokens_LastSeenUtc] ON [UserDeviceTokens] ([LastSeenUtc]);
GO

CREATE UNIQUE INDEX [IX_InAppEventContents_EventKey_Locale] ON [InAppEventContents] ([EventKey], [Locale]);
GO

CREATE UNIQUE INDEX [IX_Zentra2026ContestEntries_AspNetUserId_ContestKey] ON [Zentra2026ContestEntries] ([AspNetUserId], [ContestKey]);
GO

CREATE INDEX [IX_Zentra2026ContestEntries_ContestKey_Status] ON [Zentra2026ContestEntries] ([ContestKey], [Status]);
GO

ALTER TABLE [AspNetRoleClaims] ADD CONSTRAINT [FK_AspNetRoleClaims_AspNetRoles_RoleId] FOREIGN KEY ([RoleId]) REFERENCES [AspNetRoles] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [AspNetUserClaims] ADD CONSTRAINT [FK_AspNetUserClaims_AspNetUsers_UserId] FOREIGN KEY ([UserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [AspNetUserLogins] ADD CONSTRAINT [FK_AspNetUserLogins_AspNetUsers_UserId] FOREIGN KEY ([UserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [AspNetUserRoles] ADD CONSTRAINT [FK_AspNetUserRoles_AspNetRoles_RoleId] FOREIGN KEY ([RoleId]) REFERENCES [AspNetRoles] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [AspNetUserRoles] ADD CONSTRAINT [FK_AspNetUserRoles_AspNetUsers_UserId] FOREIGN KEY ([UserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

ALTER TABLE [AspNetUserTokens] ADD CONSTRAINT [FK_AspNetUserTokens_AspNetUsers_UserId] FOREIGN KEY ([UserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE CASCADE;
GO

