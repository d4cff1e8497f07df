BEGIN TRANSACTION;
GO

ALTER TABLE [RefreshTokens] ADD [RowVersion] rowversion NOT NULL;
GO

INSERT INTO [__MigrationHistory] ([MigrationId], [ProductVersion])
VALUES (N'20240617090000_AddedRefreshTokenRowVersion', N'1.3.0');
GO

COMMIT TRANSACTION;
GO

