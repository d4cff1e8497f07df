/*
 * Checks the SQL text generated for migrations, without running it on a database. Whole SQL Server
 * scripts, built from the real chain by MigrationScript, are compared with golden files, while
 * single column operations go through both dialects' generators and are compared with literal
 * text. In those cases an empty expectation means that the generator must refuse the operation.
 * The remaining tests look for decisive fragments: quoted names on SQL Server and the row version
 * trigger on PostgreSQL.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "server-model/GoldenFile.h"
#include "server-model/ModelNames.h"
#include "server-model/migrations/MigrationError.h"
#include "server-model/migrations/MigrationNames.h"
#include "server-model/migrations/MigrationScript.h"
#include "server-model/migrations/PostgresMigrationSqlGenerator.h"
#include "server-model/migrations/SqlServerMigrationSqlGenerator.h"
#include "server-model/migrations/chain/IdentityStoreChain.h"
#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Modeling::SqlFragment;

const MigrationChain& Chain() {
    return IdentityStoreChain::Migrations();
}

// One golden comparison: the file with the expected script, the migration it is made from, and the
// direction. The id is a view, so it has to refer to text that outlives the test registration, as
// the name constants do.
struct GoldenScript {
    const char* File;
    std::string_view MigrationId;
    bool Up;

    // googletest finds this through argument-dependent lookup and shows the file name for a
    // failing case instead of the raw bytes of the struct.
    friend void PrintTo(const GoldenScript& c, std::ostream* os) { *os << c.File; }
};

class SqlServerMigrationGolden : public testing::TestWithParam<GoldenScript> {};

// The shapes SQL Server is particular about, reviewed by hand: a date default that fills
// existing rows, a row version without a default, drops and alterations that first remove a
// looked-up default constraint, a rename, and the history rows recorded and removed.
TEST_P(SqlServerMigrationGolden, ScriptMatchesTheReviewedText) {
    const SqlServerMigrationSqlGenerator generator;
    const auto index = Chain().RequireIndex(GetParam().MigrationId);
    const auto commands = GetParam().Up ? MigrationScript::Up(Chain(), index, generator)
                                        : MigrationScript::Down(Chain(), index, generator);
    // CompareWithGolden returns an empty string when the texts agree and otherwise a description
    // of the difference, which becomes the failure message.
    const auto problem =
        Tests::CompareWithGolden(std::string("../migrations/golden/") + GetParam().File,
                                 SqlServerMigrationSqlGenerator::JoinBatches(commands));
    EXPECT_TRUE(problem.empty()) << problem;
}

// Two migrations appear in both directions. AddedLastLoginDateField adds a column with a default
// on the way up, and on the way down has to remove that default before the column;
// DateCreatedRequiredField switches the same column between required and optional.
INSTANTIATE_TEST_SUITE_P(
    SqlServerMigrationSqlGenerator, SqlServerMigrationGolden,
    testing::Values(
        GoldenScript{"add-column-with-date-default.sql", Names::Ids::AddedLastLoginDateField, true},
        GoldenScript{"drop-column-with-default.sql", Names::Ids::AddedLastLoginDateField, false},
        GoldenScript{"drop-columns.sql", Names::Ids::AddedPreferenceFields, false},
        GoldenScript{"add-row-version.sql", Names::Ids::AddedRefreshTokenRowVersion, true},
        GoldenScript{"rename-column.sql", Names::Ids::RenamedDeviceIdToAppType, true},
        GoldenScript{"alter-column-to-required.sql", Names::Ids::DateCreatedRequiredField, true},
        GoldenScript{"alter-column-to-optional.sql", Names::Ids::DateCreatedRequiredField, false}));

TEST(SqlServerMigrationSqlGenerator, HistoryAndLockStatementsMatchTheReviewedText) {
    const SqlServerMigrationSqlGenerator generator;
    // Joined in the order in which a run needs them: the lock comes before the history table is
    // created and read, and is released last.
    const auto script = SqlServerMigrationSqlGenerator::JoinBatches(
        {generator.AcquireLock(), generator.CreateHistoryTableIfMissing(),
         generator.SelectAppliedMigrations(), generator.ReleaseLock()});
    const auto problem =
        Tests::CompareWithGolden("../migrations/golden/history-and-lock.sql", script);
    EXPECT_TRUE(problem.empty()) << problem;
}

// Names reach SQL only quoted: as identifiers, and inside the literals of dynamic SQL.
TEST(SqlServerMigrationSqlGenerator, QuotesNamesInsideTheDefaultLookup) {
    MigrationBuilder builder;
    // Each name contains the character that would end its quoting early: the apostrophe ends a
    // string literal, the closing bracket ends a bracketed identifier.
    builder.DropColumn({.Name = "it's", .Table = "odd]table"});
    // Only the first command is examined, so the lookup, the removal of the constraint and the
    // drop must share one batch. They have to in any case, because a T-SQL variable does not live
    // beyond its batch.
    const auto sql = SqlServerMigrationSqlGenerator().Generate(builder.Operations(), {}).front();
    // Inside brackets the closing bracket is doubled, so odd]table becomes [odd]]table], here
    // within a literal.
    EXPECT_NE(sql.find("OBJECT_ID(N'[odd]]table]')"), std::string::npos) << sql;
    // As a literal the column name doubles its apostrophe; as an identifier, in the last check, it
    // keeps a single one and stands in brackets.
    EXPECT_NE(sql.find("N'it''s'"), std::string::npos) << sql;
    // The constraint's name is known only when the script runs, so the server quotes it with
    // QUOTENAME and the generator quotes just the table.
    EXPECT_NE(sql.find("N'ALTER TABLE [odd]]table] DROP CONSTRAINT ' + QUOTENAME("),
              std::string::npos)
        << sql;
    EXPECT_NE(sql.find("ALTER TABLE [odd]]table] DROP COLUMN [it's];"), std::string::npos) << sql;
}

// One column operation and the exact text expected from each dialect. Every generated command ends
// in a newline, so an operation that needs several commands has several lines.
struct ColumnCase {
    const char* Name;
    std::function<void(MigrationBuilder&)> Operation;
    std::string SqlServer;  // empty: refused
    std::string Postgres;   // empty: refused

    friend void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.Name; }
};

class MigrationColumnSql : public testing::TestWithParam<ColumnCase> {};

// Returns the commands as text, or an empty string if the generator refuses. Only the two expected
// exception types count as a refusal; any other escapes and fails the test. An operation that
// generated no commands would look the same as a refused one.
std::string Generated(const IMigrationSqlGenerator& generator, const MigrationBuilder& builder) {
    try {
        std::string text;
        for (const auto& command : generator.Generate(builder.Operations(), {}))
            text += command + "\n";
        return text;
    } catch (const MigrationError&) {
        return "";
    } catch (const Modeling::ModelError&) {  // a type with no PostgreSQL counterpart
        return "";
    }
}

// The arguments the chain does not use: derived column types, collations, computed columns, and
// what each dialect refuses rather than guess.
TEST_P(MigrationColumnSql, GeneratesOrRefuses) {
    MigrationBuilder builder;
    // Runs outside the try block of Generated, so building the operation must succeed; refusing it
    // is up to the generators. Both receive the same operations.
    GetParam().Operation(builder);
    EXPECT_EQ(Generated(SqlServerMigrationSqlGenerator(), builder), GetParam().SqlServer);
    EXPECT_EQ(Generated(PostgresMigrationSqlGenerator(), builder), GetParam().Postgres);
}

INSTANTIATE_TEST_SUITE_P(
    MigrationSqlGenerators, MigrationColumnSql,
    testing::Values(
        ColumnCase{"NonUnicodeFixedLengthText",
                   [](MigrationBuilder& b) {
                       // Unicode = false removes the n from the type and FixedLength chooses char
                       // over varchar, which gives char(3) on SQL Server. PostgreSQL is expected
                       // to refuse.
                       b.AddColumn<std::string>({.Name = "Code",
                                                 .Table = "T",
                                                 .Unicode = false,
                                                 .MaxLength = 3,
                                                 .Nullable = true,
                                                 .FixedLength = true});
                   },
                   "ALTER TABLE [T] ADD [Code] char(3) NULL;\n", ""},
        ColumnCase{"DecimalWithPrecisionAndDefault",
                   [](MigrationBuilder& b) {
                       // Decimal{15, 1} is 15 with one digit after the point, so the default is
                       // written as 1.5. Nullable is not set, hence NOT NULL.
                       b.AddColumn<Modeling::Decimal>({.Name = "Rate",
                                                       .Table = "T",
                                                       .DefaultValue = Modeling::Decimal{15, 1},
                                                       .Precision = 9,
                                                       .Scale = 4});
                   },
                   "ALTER TABLE [T] ADD [Rate] decimal(9, 4) NOT NULL DEFAULT 1.5;\n",
                   "ALTER TABLE \"T\" ADD COLUMN \"Rate\" numeric(9, 4) NOT NULL DEFAULT 1.5\n"},
        ColumnCase{"Collation",
                   [](MigrationBuilder& b) {
                       // SQL Server takes the collation as a bare word, PostgreSQL as a quoted
                       // identifier.
                       b.AddColumn<std::string>({.Name = "Name",
                                                 .Table = "T",
                                                 .MaxLength = 20,
                                                 .Nullable = true,
                                                 .Collation = "Latin1_General_CI_AS"});
                   },
                   "ALTER TABLE [T] ADD [Name] nvarchar(20) COLLATE Latin1_General_CI_AS NULL;\n",
                   "ALTER TABLE \"T\" ADD COLUMN \"Name\" varchar(20) COLLATE "
                   "\"Latin1_General_CI_AS\" NULL\n"},
        ColumnCase{"MalformedCollation",
                   [](MigrationBuilder& b) {
                       // A bare collation name cannot be protected by quoting, so text that is not
                       // a plain name must be refused instead of copied into the statement.
                       // PostgreSQL refuses it as well, although it quotes the name.
                       b.AddColumn<std::string>(
                           {.Name = "Name", .Table = "T", .Collation = "x; DROP TABLE T"});
                   },
                   "", ""},
        ColumnCase{"PersistedComputedColumn",
                   [](MigrationBuilder& b) {
                       // Stored = true becomes PERSISTED. The statement states neither type nor
                       // nullability, since SQL Server derives them from the expression.
                       b.AddColumn<std::string>({.Name = "Display",
                                                 .Table = "T",
                                                 .ComputedColumnSql = SqlFragment("[A] + [B]"),
                                                 .Stored = true});
                   },
                   "ALTER TABLE [T] ADD [Display] AS ([A] + [B]) PERSISTED;\n", ""},
        ColumnCase{"Comment",
                   [](MigrationBuilder& b) {
                       // A comment must not be dropped silently: both dialects refuse the whole
                       // operation.
                       b.AddColumn<std::string>({.Name = "Note", .Table = "T", .Comment = "why"});
                   },
                   "", ""},
        ColumnCase{"AlterIntoRowVersion",
                   [](MigrationBuilder& b) {
                       // Turning an existing column into a row version is refused by both
                       // dialects, whereas adding a new one is supported, as the
                       // add-row-version.sql case shows.
                       b.AlterColumn<Modeling::ByteArray>(
                           {.Name = "Stamp", .Table = "T", .RowVersion = true});
                   },
                   "", ""},
        ColumnCase{"AlterTypeInSchema",
                   [](MigrationBuilder& b) {
                       // The schema has to appear wherever the table is named, including the
                       // literals passed to OBJECT_ID. Both dialects remove a default first, but
                       // SQL Server must look up the constraint's name, while PostgreSQL drops the
                       // default by column. PostgreSQL needs three commands for default, type and
                       // nullability, and states the last even though the column was nullable
                       // before.
                       b.AlterColumn<std::string>({.Name = "Name",
                                                   .Table = "T",
                                                   .MaxLength = 100,
                                                   .Schema = "app",
                                                   .Nullable = true,
                                                   .OldMaxLength = 50,
                                                   .OldNullable = true});
                   },
                   "DECLARE @defaultName0 sysname, @dropDefault0 nvarchar(max);\n"
                   "SELECT @defaultName0 = [d].[name]\n"
                   "FROM [sys].[default_constraints] AS [d]\n"
                   "WHERE [d].[parent_object_id] = OBJECT_ID(N'[app].[T]')\n"
                   "    AND [d].[parent_column_id] = COLUMNPROPERTY(OBJECT_ID(N'[app].[T]'), "
                   "N'Name', 'ColumnId');\n"
                   "IF @defaultName0 IS NOT NULL\n"
                   "BEGIN\n"
                   "    SET @dropDefault0 = N'ALTER TABLE [app].[T] DROP CONSTRAINT ' + "
                   "QUOTENAME(@defaultName0) + N';';\n"
                   "    EXEC sp_executesql @dropDefault0;\n"
                   "END;\n"
                   "ALTER TABLE [app].[T] ALTER COLUMN [Name] nvarchar(100) NULL;\n",
                   "ALTER TABLE \"app\".\"T\" ALTER COLUMN \"Name\" DROP DEFAULT\n"
                   "ALTER TABLE \"app\".\"T\" ALTER COLUMN \"Name\" TYPE varchar(100) USING "
                   "\"Name\"::varchar(100)\n"
                   "ALTER TABLE \"app\".\"T\" ALTER COLUMN \"Name\" DROP NOT NULL\n"}));

// PostgreSQL keeps a row version alive with a trigger, which must follow the column: created
// with it, dropped with it, re-created under a new name.
TEST(PostgresMigrationSqlGenerator, RowVersionTriggerFollowsItsColumn) {
    const PostgresMigrationSqlGenerator generator;
    const auto rowVersionIndex = Chain().RequireIndex(Names::Ids::AddedRefreshTokenRowVersion);
    // The model as it stands once the row version exists. It is the starting state for the later
    // operations, which do not themselves say that "RowVersion" is a row version.
    const auto withRowVersion = Chain().At(rowVersionIndex).TargetModel();
    auto joined = [](const std::vector<std::string>& commands) {
        std::string text;
        for (const auto& command : commands) text += command + "\n";
        return text;
    };

    // The add is generated against the model from before this migration, in which the column does
    // not exist yet.
    const auto add = joined(generator.Generate(Chain().At(rowVersionIndex).UpOperations(),
                                               Chain().ModelBefore(rowVersionIndex)));
    EXPECT_NE(add.find("CREATE TRIGGER"), std::string::npos) << add;
    EXPECT_EQ(add.find("DEFAULT"), std::string::npos) << "no shared constant version: " << add;

    MigrationBuilder later;
    // The drop that follows uses the new name, so within one list of operations the generator has
    // to carry the row version over from "RowVersion" to "Version". Without that, the second
    // trigger would be left behind.
    later.RenameColumn({.Name = "RowVersion", .Table = "RefreshTokens", .NewName = "Version"});
    later.DropColumn({.Name = "Version", .Table = "RefreshTokens"});
    const auto renameAndDrop = joined(generator.Generate(later.Operations(), withRowVersion));
    const auto drops = [&](std::string_view trigger) {
        return renameAndDrop.find("DROP TRIGGER IF EXISTS \"" + std::string(trigger) + "\"");
    };
    // The trigger's name is built from table and column plus a fixed ending, so renaming the
    // column changes it: RefreshTokens_RowVersion_RowVersion goes, and
    // RefreshTokens_Version_RowVersion takes its place until the drop removes that one too.
    EXPECT_NE(drops("RefreshTokens_RowVersion_RowVersion"), std::string::npos) << renameAndDrop;
    EXPECT_NE(renameAndDrop.find("CREATE TRIGGER \"RefreshTokens_Version_RowVersion\""),
              std::string::npos)
        << renameAndDrop;
    EXPECT_NE(drops("RefreshTokens_Version_RowVersion"), std::string::npos) << renameAndDrop;

    // Counter-check: dropping an ordinary column of the same table gives exactly one command, so
    // the table's trigger stays untouched.
    MigrationBuilder plainDrop;
    plainDrop.DropColumn({.Name = "Token", .Table = "RefreshTokens"});
    EXPECT_EQ(generator.Generate(plainDrop.Operations(), withRowVersion),
              std::vector<std::string>{"ALTER TABLE \"RefreshTokens\" DROP COLUMN \"Token\""});
}

}  // namespace
}  // namespace Velmora::ServerModel::Migrations
