/*
 * Runs the generated PostgreSQL schema on a real database and checks how its columns behave when
 * rows are written. The suite creates one database and executes the statements in the order given,
 * and the tests then share its connection and table. They therefore judge by the values or errors
 * that their own statements return, not by what the table holds in total.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "server-model/ModelNames.h"
#include "server-model/modeling/ModelBuilder.h"
#include "server-model/sql/PostgresSchemaGenerator.h"
#include "support/postgres/PostgresCluster.h"

// Column shapes of the generator that the main schema does not exercise: row versions, byte
// columns, text defaults and identity columns that refuse explicit values.
namespace Velmora::ServerModel::Sql {
namespace {

using Tests::Postgres::PgConnection;
using Tests::Postgres::PostgresCluster;
namespace States = Tests::Postgres::SqlStates;

Modeling::Model BuildTokenModel() {
    Modeling::ModelBuilder builder;
    auto tokens = builder.Entity("Token");
    tokens.Property<std::int32_t>("Id");
    tokens.Property<std::optional<Modeling::ByteArray>>("RowVersion").IsRowVersion().IsRequired();
    tokens.Property<std::uint8_t>("Status");
    // The empty string is a real default here, so an insert that omits Locale gets '' and does not
    // break the NOT NULL rule.
    tokens.Property<std::optional<std::string>>("Locale")
        .IsRequired()
        .HasMaxLength(10)
        .HasDefaultValue(std::string());
    tokens.Property<Modeling::DateTime>("CreatedUtc")
        .HasColumnType(Names::Sql::IdentityEventDateTimeType)
        .HasDefaultValueSql(Names::Sql::IdentityUtcTimeDefault);
    tokens.ToTable("Tokens");
    return builder.Build();
}

class GeneratedColumnsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        database_ = std::make_unique<PgConnection>(
            PostgresCluster::Shared().CreateDatabase("velmora_generated_columns"));
        for (const auto& statement : PostgresSchemaGenerator::GenerateSchema(BuildTokenModel())) {
            database_->Execute(statement);
        }
    }
    static void TearDownTestSuite() { database_.reset(); }
    // Usable from SetUpTestSuite until TearDownTestSuite, as it dereferences the pointer without a
    // check.
    static PgConnection& Db() { return *database_; }

private:
    static inline std::unique_ptr<PgConnection> database_;
};

TEST_F(GeneratedColumnsTest, RowVersionIsRenewedOnEveryInsertAndUpdate) {
    // Returns the id and the hex form in one text, split below at the first space: "7
    // 00000000000007d1" gives id 7 and a version of 16 digits.
    const auto inserted = Db().Scalar(
        R"(INSERT INTO "Tokens" ("Status") VALUES (1) RETURNING "Id"::text || ' ' || encode("RowVersion", 'hex'))");
    ASSERT_TRUE(inserted.has_value());
    const auto id = inserted->substr(0, inserted->find(' '));
    const auto first = inserted->substr(inserted->find(' ') + 1);
    EXPECT_EQ(first.size(), 16u);  // eight bytes
    const auto second = Db().Scalar(
        R"(UPDATE "Tokens" SET "Status" = 2 WHERE "Id" = $1::integer RETURNING encode("RowVersion", 'hex'))",
        {id});
    ASSERT_TRUE(second.has_value());
    // Comparing as text works because both are lower-case hex of the same width, so text order
    // equals numeric order.
    EXPECT_GT(*second, first);  // big-endian counter: later versions sort higher
    const auto written = Db().Scalar(
        R"(UPDATE "Tokens" SET "RowVersion" = '\x00'::bytea WHERE "Id" = $1::integer RETURNING encode("RowVersion", 'hex'))",
        {id});
    EXPECT_NE(written, "00");  // a writer cannot set it
}

TEST_F(GeneratedColumnsTest, DefaultsAndByteRangeHold) {
    EXPECT_EQ(
        Db().Scalar(
            R"(INSERT INTO "Tokens" ("Status") VALUES (255) RETURNING "Locale" = '' AND "CreatedUtc" IS NOT NULL)"),
        "t");
    // The values just outside 0 to 255. Both would fit a smallint, so it takes a check constraint
    // to refuse them.
    for (const char* outOfRange : {"256", "-1"}) {
        const auto error = Db().TryExecute(
            R"(INSERT INTO "Tokens" ("Status") VALUES ($1::integer))", {outOfRange});
        ASSERT_TRUE(error.has_value()) << outOfRange;
        EXPECT_EQ(error->SqlState(), States::CheckViolation) << outOfRange;
    }
}

TEST_F(GeneratedColumnsTest, IdentityRefusesExplicitValues) {
    // Status is valid, so the error can come from the explicit Id alone.
    EXPECT_TRUE(
        Db().TryExecute(R"(INSERT INTO "Tokens" ("Id", "Status") VALUES (1000, 1))").has_value());
}

}  // namespace
}  // namespace Velmora::ServerModel::Sql
