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

CREATE INDEX [EmailIndex] ON [AspNetUsers] ([NormalizedEmail]);
GO

CREATE UNIQUE INDEX [UserNameIndex] ON [AspNetUsers] ([NormalizedUserName]) WHERE [NormalizedUserName] IS NOT NULL;
GO

