BEGIN TRANSACTION;
GO

DECLARE @defaultName0 sysname, @dropDefault0 nvarchar(max);
SELECT @defaultName0 = [d].[name]
FROM [sys].[default_constraints] AS [d]
WHERE [d].[parent_object_id] = OBJECT_ID(N'[AspNetUsers]')
    AND [d].[parent_column_id] = COLUMNPROPERTY(OBJECT_ID(N'[AspNetUsers]'), N'CustomOutputFormatInstruction', 'ColumnId');
IF @defaultName0 IS NOT NULL
BEGIN
    SET @dropDefault0 = N'ALTER TABLE [AspNetUsers] DROP CONSTRAINT ' + QUOTENAME(@defaultName0) + N';';
    EXEC sp_executesql @dropDefault0;
END;
ALTER TABLE [AspNetUsers] DROP COLUMN [CustomOutputFormatInstruction];
GO

DECLARE @defaultName1 sysname, @dropDefault1 nvarchar(max);
SELECT @defaultName1 = [d].[name]
FROM [sys].[default_constraints] AS [d]
WHERE [d].[parent_object_id] = OBJECT_ID(N'[AspNetUsers]')
    AND [d].[parent_column_id] = COLUMNPROPERTY(OBJECT_ID(N'[AspNetUsers]'), N'PreferredChatLanguage', 'ColumnId');
IF @defaultName1 IS NOT NULL
BEGIN
    SET @dropDefault1 = N'ALTER TABLE [AspNetUsers] DROP CONSTRAINT ' + QUOTENAME(@defaultName1) + N';';
    EXEC sp_executesql @dropDefault1;
END;
ALTER TABLE [AspNetUsers] DROP COLUMN [PreferredChatLanguage];
GO

DECLARE @defaultName2 sysname, @dropDefault2 nvarchar(max);
SELECT @defaultName2 = [d].[name]
FROM [sys].[default_constraints] AS [d]
WHERE [d].[parent_object_id] = OBJECT_ID(N'[AspNetUsers]')
    AND [d].[parent_column_id] = COLUMNPROPERTY(OBJECT_ID(N'[AspNetUsers]'), N'PreferredOutputFormat', 'ColumnId');
IF @defaultName2 IS NOT NULL
BEGIN
    SET @dropDefault2 = N'ALTER TABLE [AspNetUsers] DROP CONSTRAINT ' + QUOTENAME(@defaultName2) + N';';
    EXEC sp_executesql @dropDefault2;
END;
ALTER TABLE [AspNetUsers] DROP COLUMN [PreferredOutputFormat];
GO

DELETE FROM [__MigrationHistory]
WHERE [MigrationId] = N'20241007113000_AddedPreferenceFields';
GO

COMMIT TRANSACTION;
GO

