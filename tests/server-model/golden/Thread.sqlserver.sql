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

CREATE INDEX [IX_Threads_AspNetUserId] ON [Threads] ([AspNetUserId]);
GO

CREATE INDEX [IX_Threads_Owner] ON [Threads] ([AspNetUserId]);
GO

ALTER TABLE [Threads] ADD CONSTRAINT [FK_Threads_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

