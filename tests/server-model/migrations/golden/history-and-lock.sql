DECLARE @lockResult int;
EXEC @lockResult = sp_getapplock @Resource = N'VelmoraSchemaMigration', @LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = -1;
IF @lockResult < 0 THROW 50000, N'The schema migration lock was not granted.', 1;
GO

IF OBJECT_ID(N'[__MigrationHistory]') IS NULL
BEGIN
    CREATE TABLE [__MigrationHistory] (
        [MigrationId] nvarchar(150) NOT NULL,
        [ProductVersion] nvarchar(32) NOT NULL,
        CONSTRAINT [PK___MigrationHistory] PRIMARY KEY ([MigrationId])
    );
END;
GO

SELECT [MigrationId] FROM [__MigrationHistory] ORDER BY [MigrationId];
GO

EXEC sp_releaseapplock @Resource = N'VelmoraSchemaMigration', @LockOwner = 'Session';
GO

