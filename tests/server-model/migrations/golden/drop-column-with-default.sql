BEGIN TRANSACTION;
GO

DECLARE @defaultName0 sysname, @dropDefault0 nvarchar(max);
SELECT @defaultName0 = [d].[name]
FROM [sys].[default_constraints] AS [d]
WHERE [d].[parent_object_id] = OBJECT_ID(N'[AspNetUsers]')
    AND [d].[parent_column_id] = COLUMNPROPERTY(OBJECT_ID(N'[AspNetUsers]'), N'LastLoginDate', 'ColumnId');
IF @defaultName0 IS NOT NULL
BEGIN
    SET @dropDefault0 = N'ALTER TABLE [AspNetUsers] DROP CONSTRAINT ' + QUOTENAME(@defaultName0) + N';';
    EXEC sp_executesql @dropDefault0;
END;
ALTER TABLE [AspNetUsers] DROP COLUMN [LastLoginDate];
GO

DELETE FROM [__MigrationHistory]
WHERE [MigrationId] = N'20231002113000_AddedLastLoginDateField';
GO

COMMIT TRANSACTION;
GO

