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

CREATE UNIQUE INDEX [IX_SharedMessages_ShareToken] ON [SharedMessages] ([ShareToken]);
GO

CREATE INDEX [IX_SharedMessages_MessageId] ON [SharedMessages] ([MessageId]);
GO

ALTER TABLE [SharedMessages] ADD CONSTRAINT [FK_SharedMessages_Messages] FOREIGN KEY ([MessageId]) REFERENCES [Messages] ([MessageId]) ON DELETE NO ACTION;
GO

ALTER TABLE [SharedMessages] ADD CONSTRAINT [FK_SharedMessages_AspNetUsers] FOREIGN KEY ([AspNetUserId]) REFERENCES [AspNetUsers] ([Id]) ON DELETE NO ACTION;
GO

