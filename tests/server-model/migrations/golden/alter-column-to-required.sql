BEGIN TRANSACTION;
GO

DECLARE @defaultName0 sysname, @dropDefault0 nvarchar(max);
SELECT @defaultName0 = [d].[name]
FROM [sys].[default_constraints] AS [d]
WHERE [d].[parent_object_id] = OBJECT_ID(N'[AspNetUsers]')
    AND [d].[parent_column_id] = COLUMNPROPERTY(OBJECT_ID(N'[AspNetUsers]'), N'DateCreated', 'ColumnId');
IF @defaultName0 IS NOT NULL
BEGIN
    SET @dropDefault0 = N'ALTER TABLE [AspNetUsers] DROP CONSTRAINT ' + QUOTENAME(@defaultName0) + N';';
    EXEC sp_executesql @dropDefault0;
END;
UPDATE [AspNetUsers] SET [DateCreated] = '0001-01-01T00:00:00.0000000' WHERE [DateCreated] IS NULL;
ALTER TABLE [AspNetUsers] ALTER COLUMN [DateCreated] datetime2 NOT NULL;
ALTER TABLE [AspNetUsers] ADD DEFAULT '0001-01-01T00:00:00.0000000' FOR [DateCreated];
GO

INSERT INTO [__MigrationHistory] ([MigrationId], [ProductVersion])
VALUES (N'20231121113000_DateCreatedRequiredField', N'1.1.0');
GO

COMMIT TRANSACTION;
GO

