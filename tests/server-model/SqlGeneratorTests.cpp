/*
 * Checks the SQL text that the generators write, without a database. Scripts for whole contexts
 * and for chosen tables are compared with golden files, while the rules for quoting, literals,
 * types and fragments are checked on small inputs. Input outside the supported set must raise a
 * ModelError instead of passing into a script.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server-model/GoldenFile.h"
#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/contexts/VelmoraContext.h"
#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/ModelError.h"
#include "server-model/sql/PostgresFragmentTranslator.h"
#include "server-model/sql/PostgresSchemaGenerator.h"
#include "server-model/sql/PostgresTypeMapper.h"
#include "server-model/sql/SqlServerSchemaGenerator.h"

namespace Velmora::ServerModel::Sql {
namespace {

using Modeling::ConstantValue;
using Modeling::ModelError;
using Modeling::ValueKind;

// Representative tables of the main schema, reviewed by hand: named and database-named defaults,
// an application-assigned key, a filtered unique index, a descending index, two indexes on one
// column, a named key, a GUID column and client set-null relationships.
class SqlServerGoldenTest : public testing::TestWithParam<const char*> {};

// The entity name also names the golden file: Agreement is compared with Agreement.sqlserver.sql.
// A new name in the list below needs such a file.
TEST_P(SqlServerGoldenTest, TableScriptMatchesTheReviewedText) {
    const std::string entity = GetParam();
    const auto script =
        SqlServerSchemaGenerator::GenerateTable(Models::VelmoraContext::BuiltModel(), entity);
    const auto problem = Tests::CompareWithGolden(entity + ".sqlserver.sql", script);
    EXPECT_TRUE(problem.empty()) << problem;
}

INSTANTIATE_TEST_SUITE_P(SqlServerSchemaGenerator, SqlServerGoldenTest,
                         testing::Values("Agreement", "AnnouncementTranslation", "AspNetUser",
                                         "Message", "MessageImage", "SharedMessage", "Thread"));

std::size_t CountOf(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    // Moving on by one character counts overlapping matches too: "aa" is found twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The whole script of each context, table by table, against its reviewed text.
TEST(SqlServerSchemaGenerator, EachContextsScriptMatchesTheReviewedText) {
    struct Case {
        std::string Golden;
        const Modeling::Model& Model;
    };
    const Case cases[] = {
        {"VelmoraContext.sqlserver.sql", Models::VelmoraContext::BuiltModel()},
        {"ApplicationDbContext.sqlserver.sql", Identity::ApplicationDbContext::BuiltModel()},
    };
    for (const Case& c : cases) {
        const auto script = SqlServerSchemaGenerator::GenerateSchema(c.Model);
        // The count does not rest on the golden text, so a table missing from the script is
        // noticed even after the golden file has been written anew.
        EXPECT_EQ(CountOf(script, "CREATE TABLE "), c.Model.EntityTypes.size()) << c.Golden;
        const auto problem = Tests::CompareWithGolden(c.Golden, script);
        EXPECT_TRUE(problem.empty()) << problem;
    }
}

TEST(SqlServerSchemaGenerator, QuotesIdentifiersAndLiteralsSafely) {
    EXPECT_EQ(SqlServerSchemaGenerator::Quote("odd]name"), "[odd]]name]");
    EXPECT_EQ(SqlServerSchemaGenerator::Literal(std::string("O'Brien"), ValueKind::String),
              "N'O''Brien'");
    // The length is passed because a plain C string would end at the NUL and leave the valid name
    // "a".
    EXPECT_THROW(SqlServerSchemaGenerator::Quote(std::string("a\0b", 3)), ModelError);
}

TEST(SqlServerSchemaGenerator, RendersConstantsAsTypedLiterals) {
    // The kind, not the stored value, decides the form: std::int64_t serves Int32, Int64 and Byte,
    // giving 10, CAST(7 AS bigint) and CAST(255 AS tinyint).
    struct Case {
        ConstantValue Value;
        ValueKind Kind;
        std::string SqlServer;
        std::string Postgres;
    };
    // Decimal{15, 1} is 15 with one digit after the point, hence 1.5. Empty text and empty bytes
    // have literals of their own, so neither turns into NULL.
    const std::vector<Case> cases{
        {false, ValueKind::Bool, "CAST(0 AS bit)", "FALSE"},
        {std::int64_t{10}, ValueKind::Int32, "10", "10"},
        {std::int64_t{7}, ValueKind::Int64, "CAST(7 AS bigint)", "7"},
        {std::int64_t{255}, ValueKind::Byte, "CAST(255 AS tinyint)", "255"},
        {std::string(""), ValueKind::String, "N''", "''"},
        {Modeling::DateTime{}, ValueKind::DateTime, "'0001-01-01T00:00:00.0000000'",
         "TIMESTAMP '0001-01-01 00:00:00.0000000'"},
        {Modeling::ByteArray{}, ValueKind::Bytes, "0x", "'\\x'::bytea"},
        {Modeling::Decimal{15, 1}, ValueKind::Decimal, "1.5", "1.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqlServerSchemaGenerator::Literal(c.Value, c.Kind), c.SqlServer);
        EXPECT_EQ(PostgresSchemaGenerator::Literal(c.Value, c.Kind), c.Postgres);
    }
    // 256 is one past what a tinyint holds, so it must be refused before it reaches a script.
    EXPECT_THROW(SqlServerSchemaGenerator::Literal(std::int64_t{256}, ValueKind::Byte), ModelError);
}

TEST(PostgresTypeMapper, MapsAClosedSetOfTypes) {
    // SQL Server's datetime2 has up to seven fractional digits and PostgreSQL stops at six, so
    // datetime2 without a precision becomes timestamp(6). The space after the comma is not
    // significant: both decimal spellings give numeric(18, 4).
    const std::vector<std::pair<std::string, std::string>> known{
        {"int", "integer"},
        {"bigint", "bigint"},
        {"bit", "boolean"},
        {"uniqueidentifier", "uuid"},
        {"datetime", "timestamp(3)"},
        {"datetime2", "timestamp(6)"},
        {"datetime2(3)", "timestamp(3)"},
        {"date", "date"},
        {"datetimeoffset", "timestamp(6) with time zone"},
        {"nvarchar(450)", "varchar(450)"},
        {"nvarchar(max)", "text"},
        {"decimal(18, 4)", "numeric(18, 4)"},
        {"decimal(18,4)", "numeric(18, 4)"},
        {"rowversion", "bytea"},
        {"tinyint", "smallint"},
    };
    for (const auto& [sqlServer, postgres] : known) {
        EXPECT_EQ(PostgresTypeMapper::Map(sqlServer).Type, postgres) << sqlServer;
    }
    // PostgreSQL has neither type, so smallint and bytea alone would lose what was meant; the
    // flags keep it.
    EXPECT_TRUE(PostgresTypeMapper::Map("tinyint").IsByte);
    EXPECT_TRUE(PostgresTypeMapper::Map("rowversion").IsRowVersion);
    // Values past the limits are refused like unknown names: nvarchar takes 1 to 4000 or max, the
    // scale cannot exceed the precision, and datetime2 stops at 7. The whole text must match, and
    // in lower case, so a valid start such as int followed by more text does not pass.
    for (const char* unknown : {"xml", "nvarchar", "nvarchar(0)", "nvarchar(4001)", "nvarchar(12x)",
                                "decimal(10, 11)", "datetime2(8)", "int; DROP TABLE x", "INT"}) {
        EXPECT_THROW(PostgresTypeMapper::Map(unknown), ModelError) << unknown;
    }
}

TEST(PostgresFragmentTranslator, RefusesTextsOutsideItsTable) {
    static constexpr Modeling::SqlFragment kUnknown{"newid()"};
    EXPECT_THROW(PostgresFragmentTranslator::DefaultSql(kUnknown), ModelError);
    EXPECT_THROW(PostgresFragmentTranslator::Filter(kUnknown), ModelError);
}

TEST(PostgresSchemaGenerator, KeepsLongObjectNamesDistinctAndRefusesLongTableNames) {
    // Both names exceed the limit and differ only after the 70 shared characters, so merely
    // cutting them off would make them equal. The length check adds 2 for the surrounding quotes.
    // Quote throws on the same prefix instead of shortening it.
    const std::string prefix(70, 'x');
    const auto first = PostgresSchemaGenerator::QuoteObjectName(prefix + "_first");
    const auto second = PostgresSchemaGenerator::QuoteObjectName(prefix + "_second");
    EXPECT_EQ(first.size(), PostgresSchemaGenerator::kMaxIdentifierBytes + 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(PostgresSchemaGenerator::QuoteObjectName("short\"name"), "\"short\"\"name\"");
    EXPECT_THROW(PostgresSchemaGenerator::Quote(prefix), ModelError);
}

TEST(SchemaGenerators, RowVersionGetsNoDefaultOnSqlServerAndATriggerOnPostgres) {
    Modeling::ModelBuilder builder;
    auto tokens = builder.Entity("Token");
    tokens.Property<std::int32_t>("Id");
    // A default is set on purpose: SQL Server accepts none on a rowversion column, so the column
    // definition has to leave it out.
    tokens.Property<std::optional<Modeling::ByteArray>>("RowVersion")
        .IsRowVersion()
        .IsRequired()
        .HasDefaultValue(Modeling::ByteArray{});
    const auto model = builder.Build();
    const auto& entity = model.GetEntity("Token");
    const auto& rowVersion = entity.GetProperty("RowVersion");
    EXPECT_EQ(SqlServerSchemaGenerator::ColumnDefinition(entity, rowVersion),
              "[RowVersion] rowversion NOT NULL");
    const auto statements = PostgresSchemaGenerator::GenerateSchema(model);
    ASSERT_EQ(statements.size(), 4u);  // table, sequence, function, trigger
    EXPECT_NE(statements[3].find("BEFORE INSERT OR UPDATE ON \"Token\""), std::string::npos);
}

}  // namespace
}  // namespace Velmora::ServerModel::Sql
