BEGIN TRANSACTION;
GO

ALTER TABLE [AspNetUsers] ADD [LastLoginDate] datetime2 NOT NULL DEFAULT '0001-01-01T00:00:00.0000000';
GO

INSERT INTO [__MigrationHistory] ([MigrationId], [ProductVersion])
VALUES (N'20231002113000_AddedLastLoginDateField', N'1.1.0');
GO

COMMIT TRANSACTION;
GO

