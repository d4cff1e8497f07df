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

CREATE INDEX [IX_Messages_ThreadId_DateCreated] ON [Messages] ([ThreadId], [DateCreated] DESC);
GO

ALTER TABLE [Messages] ADD CONSTRAINT [FK_Messages_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

ALTER TABLE [Messages] ADD CONSTRAINT [FK_Messages_Threads] FOREIGN KEY ([ThreadId]) REFERENCES [Threads] ([ThreadId]) ON DELETE CASCADE;
GO

