BEGIN TRANSACTION;
GO

EXEC sp_rename N'[RefreshTokens].[DeviceId]', N'AppType', 'COLUMN';
GO

INSERT INTO [__MigrationHistory] ([MigrationId], [ProductVersion])
VALUES (N'20240408143000_RenamedDeviceIdToAppType', N'1.2.0');
GO

COMMIT TRANSACTION;
GO

