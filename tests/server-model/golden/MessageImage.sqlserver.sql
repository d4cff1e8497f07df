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

CREATE INDEX [IX_MessageImages_MessageId] ON [MessageImages] ([MessageId]);
GO

ALTER TABLE [MessageImages] ADD CONSTRAINT [FK_MessageImages_Messages] FOREIGN KEY ([MessageId]) REFERENCES [Messages] ([MessageId]) ON DELETE CASCADE;
GO

