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

CREATE UNIQUE INDEX [IX_AnnouncementTranslations_AnnouncementId_LanguageCode] ON [AnnouncementTranslations] ([AnnouncementId], [LanguageCode]);
GO

ALTER TABLE [AnnouncementTranslations] ADD CONSTRAINT [FK_AnnouncementTranslations_Announcements] FOREIGN KEY ([AnnouncementId]) REFERENCES [Announcements] ([AnnouncementId]) ON DELETE CASCADE;
GO

