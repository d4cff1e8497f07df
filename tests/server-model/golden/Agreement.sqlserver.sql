CREATE TABLE [Agreements] (
    [AgreementId] int NOT NULL,
    [Title] nvarchar(50) NULL,
    [EffectiveDate] datetime NOT NULL,
    [IsRequired] bit NOT NULL,
    [Content] nvarchar(max) NULL,
    [AgreementTypeId] int NOT NULL,
    CONSTRAINT [PK_Agreements] PRIMARY KEY ([AgreementId])
);
GO

