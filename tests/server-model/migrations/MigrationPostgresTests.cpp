/*
 * Runs the identity store's migration chain against real PostgreSQL databases and compares what it
 * leaves behind with schemas generated straight from the migrations' target models. A test makes
 * its own database with CreateBaseline, drives a MigrationEngine over that connection, and reads
 * the outcome back through the same connection with Rows, Catalog or ColumnOrder. Catalog turns a
 * schema into text, so a whole schema is compared as one string with ExpectedCatalog for the chain
 * position reached. Positions count from 0, and the literal ranges up to 18 fit a chain of
 * nineteen migrations, so they have to change when the chain grows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server-model/migrations/MigrationEngine.h"
#include "server-model/migrations/MigrationError.h"
#include "server-model/migrations/MigrationNames.h"
#include "server-model/migrations/PgMigrationConnection.h"
#include "server-model/migrations/PostgresMigrationSqlGenerator.h"
#include "server-model/migrations/chain/IdentityStoreChain.h"
#include "server-model/sql/PostgresSchemaGenerator.h"
#include "support/postgres/PostgresCluster.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Tests::PgMigrationConnection;
using Tests::Postgres::PgConnection;
using Tests::Postgres::PostgresCluster;
namespace Ids = Names::Ids;

const MigrationChain& Chain() {
    return IdentityStoreChain::Migrations();
}

// Copies the id into a string of its own, so that it can be concatenated and compared with the
// string vectors the engine returns.
std::string Id(std::size_t index) {
    return std::string(Chain().At(index).Id());
}

std::vector<std::string> IdRange(std::size_t from, std::size_t to) {  // inclusive, either direction
    std::vector<std::string> ids;
    // The end is tested after the push and not in the loop header: IdRange(18, 0) pushes the id at
    // 0 and leaves before the unsigned index would wrap below zero. Equal ends give one id, so the
    // result is never empty.
    for (std::size_t i = from;; i = from <= to ? i + 1 : i - 1) {
        ids.push_back(Id(i));
        if (i == to) break;
    }
    return ids;
}

// The rows of a query as text: one line per row, fields separated by '|', NULL as "null".
std::string Rows(PgConnection& db, const std::string& sql,
                 const std::vector<std::string>& params = {}) {
    std::vector<Tests::Postgres::PgParam> values(params.begin(), params.end());
    std::string text;
    // A row ('u1', NULL) becomes "u1|null" plus a newline, and a query without rows gives the
    // empty string. Expected texts therefore end in a newline, and a statement that matched
    // nothing is recognised by an empty result.
    for (const auto& row : db.Query(sql, values)) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text += "|";
            text += row[i] ? *row[i] : "null";
        }
        text += "\n";
    }
    return text;
}

// What the schema of one namespace states, apart from column order and defaults: columns with
// type, nullability and identity; indexes; key, foreign-key and check constraints; triggers.
std::string Catalog(PgConnection& db, const std::string& schema) {
    // Shared tail of the four catalogue queries: it finds the table behind {rel} and that table's
    // namespace. It already opens the WHERE clause, so callers add their conditions with AND. The
    // history table is left out because the schemas behind ExpectedCatalog are created without an
    // engine and have none.
    const std::string tables =
        " JOIN pg_class c ON c.oid = {rel} JOIN pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = $1 AND c.relname <> '__MigrationHistory'";
    auto from = [&](const std::string& relation) {
        // Works on a copy, so the placeholder is still there for the next query; 5 is the length
        // of "{rel}".
        auto text = tables;
        text.replace(text.find("{rel}"), 5, relation);
        return text;
    };
    // ORDER BY 1 sorts the lines by their text, which removes the effect of column order. Index
    // and constraint definitions can contain the schema name, so it is cut out: "public." and
    // "target_3." would otherwise make equal schemas differ. pg_attribute also describes indexes,
    // system columns and dropped columns, hence the filters on relkind, attnum and attisdropped.
    // The internal triggers PostgreSQL makes for foreign keys are skipped; the others are compared
    // by table and name, not by body.
    return Rows(
               db,
               "SELECT c.relname || '.' || a.attname || ' ' || format_type(a.atttypid, a.atttypmod)"
               " || CASE WHEN a.attnotnull THEN ' not null' ELSE ' null' END"
               " || CASE WHEN a.attidentity <> '' THEN ' identity' ELSE '' END FROM pg_attribute "
               "a" +
                   from("a.attrelid") +
                   " AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped ORDER BY 1",
               {schema}) +
           Rows(db,
                "SELECT replace(pg_get_indexdef(i.indexrelid), n.nspname || '.', '') FROM pg_index "
                "i" +
                    from("i.indrelid") + " ORDER BY 1",
                {schema}) +
           Rows(db,
                "SELECT c.relname || ' ' || k.conname || ' ' ||"
                " replace(pg_get_constraintdef(k.oid), n.nspname || '.', '') FROM pg_constraint k" +
                    from("k.conrelid") + " ORDER BY 1",
                {schema}) +
           Rows(db,
                "SELECT c.relname || ' ' || t.tgname FROM pg_trigger t" + from("t.tgrelid") +
                    " AND NOT t.tgisinternal ORDER BY 1",
                {schema});
}

// Lists the columns of the public schema that have a stored default, one table.column line for
// each. This complements Catalog, which would not notice a default that was lost or left behind.
// The value of the default is not part of the text.
std::string ColumnsWithDefaults(PgConnection& db) {
    return Rows(
        db,
        "SELECT c.relname || '.' || a.attname FROM pg_attrdef d"
        " JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum"
        " JOIN pg_class c ON c.oid = d.adrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = 'public' ORDER BY 1");
}

std::vector<std::string> ColumnOrder(PgConnection& db, const std::string& table) {
    std::vector<std::string> columns;
    // attnum grows in the order in which columns were added, and a dropped column keeps its
    // number, so it has to be filtered out. The name is wrapped in double quotes because the cast
    // to regclass folds unquoted names to lower case: AspNetUsers would be looked up as
    // aspnetusers.
    for (const auto& row : db.Query("SELECT attname FROM pg_attribute WHERE attrelid = $1::regclass"
                                    " AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
                                    {"\"" + table + "\""})) {
        columns.push_back(*row.front());
    }
    return columns;
}

// The catalogue of a database created straight from each migration's target model, built once.
const std::string& ExpectedCatalog(std::size_t index) {
    // The initializer of a static local runs on the first call and its result serves the later
    // ones, so the test process pays once for building the target schemas. One database holds them
    // all, in the schemas target_0, target_1 and so on.
    static const std::vector<std::string> catalogs = [] {
        auto db = PostgresCluster::Shared().CreateDatabase("migration_targets");
        std::vector<std::string> result;
        for (std::size_t i = 0; i < Chain().Size(); ++i) {
            const auto schema = "target_" + std::to_string(i);
            // The search path makes tables named without a schema land in the new one. It has to
            // be set before the generated statements run, or the models would collide in a single
            // schema.
            db.Execute("CREATE SCHEMA " + schema + "; SET search_path TO " + schema);
            for (const auto& statement :
                 Sql::PostgresSchemaGenerator::GenerateSchema(Chain().At(i).TargetModel())) {
                db.Execute(statement);
            }
            result.push_back(Catalog(db, schema));
        }
        return result;
    }();
    // Uses at(), so an index past the end of the chain throws instead of reading outside the
    // vector.
    return catalogs.at(index);
}

// A database that holds the baseline tables, as the chain expects to find them, with rows in
// every table.
PgConnection CreateBaseline(const std::string& name) {
    // The users table of an existing database holds its columns in the identity platform's order,
    // not in the model's order by name.
    auto baseline = Chain().At(0).TargetModel();
    // These sixteen names are also the start of the column order expected in the whole-chain test;
    // a change here has to be repeated there.
    const std::vector<std::string> databaseOrder{"Id",
                                                 "UserName",
                                                 "NormalizedUserName",
                                                 "Email",
                                                 "NormalizedEmail",
                                                 "EmailConfirmed",
                                                 "PasswordHash",
                                                 "SecurityStamp",
                                                 "ConcurrencyStamp",
                                                 "PhoneNumber",
                                                 "PhoneNumberConfirmed",
                                                 "TwoFactorEnabled",
                                                 "LockoutEnd",
                                                 "LockoutEnabled",
                                                 "AccessFailedCount",
                                                 "ExternalUserId"};
    auto& users = baseline.FindEntityByTable("AspNetUsers")->Properties;
    // The iterator serves as a sort key: "Id" is at offset 0 and "ExternalUserId" at offset 15. A
    // property missing from the list gets end() and sorts behind the listed ones, and several such
    // properties would have no defined order among themselves.
    auto position = [&](const Modeling::Property& property) {
        return std::find(databaseOrder.begin(), databaseOrder.end(), property.Name);
    };
    std::sort(users.begin(), users.end(),
              [&](const auto& a, const auto& b) { return position(a) < position(b); });

    auto db = PostgresCluster::Shared().CreateDatabase(name);
    for (const auto& statement : Sql::PostgresSchemaGenerator::GenerateSchema(baseline)) {
        db.Execute(statement);
    }
    // Users and roles go in first because the later rows refer to them. The two users differ on
    // purpose of the checks: u1 has an e-mail address and an external id, u2 has NULL in both. The
    // refresh tokens carry different device names, so a rename that mixed up or lost values would
    // show. They leave out "Id", which the database assigns.
    db.Execute(R"sql(
        INSERT INTO "AspNetUsers" ("Id", "UserName", "NormalizedUserName", "Email",
            "NormalizedEmail", "EmailConfirmed", "PhoneNumberConfirmed", "TwoFactorEnabled",
            "LockoutEnabled", "AccessFailedCount", "ExternalUserId")
        VALUES ('u1', 'ada', 'ADA', 'ada@example.org', 'ADA@EXAMPLE.ORG', true, false, false,
                true, 0, 'ext-1'),
               ('u2', 'bob', 'BOB', NULL, NULL, false, false, true, true, 2, NULL);
        INSERT INTO "AspNetRoles" ("Id", "Name", "NormalizedName") VALUES ('r1', 'Member', 'MEMBER');
        INSERT INTO "AspNetUserRoles" ("UserId", "RoleId") VALUES ('u1', 'r1');
        INSERT INTO "AspNetRoleClaims" ("ClaimType", "ClaimValue", "RoleId")
            VALUES ('scope', 'library', 'r1');
        INSERT INTO "AspNetUserClaims" ("ClaimType", "ClaimValue", "UserId")
            VALUES ('level', '3', 'u1');
        INSERT INTO "AspNetUserLogins" ("LoginProvider", "ProviderKey", "ProviderDisplayName", "UserId")
            VALUES ('member-system', 'k-1', 'Member system', 'u1');
        INSERT INTO "AspNetUserTokens" ("UserId", "LoginProvider", "Name", "Value")
            VALUES ('u1', 'member-system', 'session', 'opaque');
        INSERT INTO "RefreshTokens" ("DeviceId", "ExpiryDate", "IsRevoked", "Token", "UserId")
            VALUES ('desktop', '2030-01-01', false, 'tok-1', 'u1'),
                   ('mobile', '2030-01-02', true, 'tok-2', 'u2');
        INSERT INTO "RevokedTokens" ("RevokedAt", "Token") VALUES ('2024-01-01', 'old');
    )sql");
    return db;
}

// Every baseline table's rows, in a fixed order.
std::string BaselineRows(PgConnection& db) {
    // SELECT * puts every current column into the text, in table order. Two results are therefore
    // equal only if the columns kept their places as well as the values, and columns added by
    // migrations are covered once they exist.
    std::string text;
    for (const auto* table :
         {"AspNetUsers", "AspNetRoles", "AspNetUserRoles", "AspNetRoleClaims", "AspNetUserClaims",
          "AspNetUserLogins", "AspNetUserTokens", "RefreshTokens", "RevokedTokens"}) {
        text += std::string(table) + ":\n" +
                Rows(db, std::string("SELECT * FROM \"") + table + "\" ORDER BY 1, 2");
    }
    return text;
}

class MigrationEnginePostgres : public testing::Test {
protected:
    // Passed to every engine below; the lock test also takes its lock and unlock statements from
    // here, so that it competes for the very lock the engine uses.
    PostgresMigrationSqlGenerator generator_;
};

// Stops twice on the way to the latest migration to write values into columns that later
// migrations rename, replace or make required. The baseline rows alone could not show what happens
// to such values, since those columns do not exist at the start.
TEST_F(MigrationEnginePostgres, BringsABaselineWithRowsThroughTheWholeChain) {
    auto db = CreateBaseline("chain_rows");
    PgMigrationConnection connection(db);
    MigrationEngine engine(connection, generator_, Chain());

    // BringTo returns the ids applied by this call, not all applied ids. The three ranges of this
    // test, 0 to 5, 6 to 10 and 11 to 18, join up without gap or overlap.
    EXPECT_EQ(engine.BringTo(Ids::AddedNewDemographicAndMembershipFields), IdRange(0, 5));
    db.Execute(R"(UPDATE "AspNetUsers" SET "MembershipType" = 'Fellow', "BirthDate" = 1980
                  WHERE "Id" = 'u1')");
    EXPECT_EQ(engine.BringTo(Ids::DateCreatedField), IdRange(6, 10));
    // Only u2 gets a date while the column is still optional. Once it is required, u2 must keep
    // this value and u1, still NULL here, must receive the smallest date.
    db.Execute(R"(UPDATE "AspNetUsers" SET "DateCreated" = '2023-11-20 10:00' WHERE "Id" = 'u2')");
    EXPECT_EQ(engine.BringToLatest(), IdRange(11, 18));

    EXPECT_EQ(Catalog(db, "public"), ExpectedCatalog(Chain().Size() - 1));
    // Each added column went to the end of the table, in the order the operations added them.
    const std::vector<std::string> usersInDatabaseOrder{"Id",
                                                        "UserName",
                                                        "NormalizedUserName",
                                                        "Email",
                                                        "NormalizedEmail",
                                                        "EmailConfirmed",
                                                        "PasswordHash",
                                                        "SecurityStamp",
                                                        "ConcurrencyStamp",
                                                        "PhoneNumber",
                                                        "PhoneNumberConfirmed",
                                                        "TwoFactorEnabled",
                                                        "LockoutEnd",
                                                        "LockoutEnabled",
                                                        "AccessFailedCount",
                                                        "ExternalUserId",
                                                        "FirstName",
                                                        "FullName",
                                                        "LastName",
                                                        "Prefix",
                                                        "LastLoginDate",
                                                        "Country",
                                                        "Gender",
                                                        "MemberType",
                                                        "ProfessionalCategories",
                                                        "StateProvince",
                                                        "BirthDate",
                                                        "MemberCategory",
                                                        "DateCreated",
                                                        "CustomOutputFormatInstruction",
                                                        "PreferredChatLanguage",
                                                        "PreferredOutputFormat",
                                                        "PreferredLanguage"};
    // Needs its own check because Catalog ignores order. "MemberType" stands where
    // "MembershipType" was added, since a rename keeps the position, while "BirthDate" comes after
    // "StateProvince" because it is a new column and not the old integer converted.
    EXPECT_EQ(ColumnOrder(db, "AspNetUsers"), usersInDatabaseOrder);

    // Old rows: the smallest date where a required date arrived, renamed columns keep their
    // values, the new birth date holds nothing of the old integer.
    EXPECT_EQ(Rows(db, R"(SELECT "Id", "LastLoginDate", "MemberType", "DateCreated", "BirthDate",
                                 "ExternalUserId", "PreferredLanguage"
                          FROM "AspNetUsers" ORDER BY "Id")"),
              "u1|0001-01-01 00:00:00|Fellow|0001-01-01 00:00:00|null|ext-1|null\n"
              "u2|0001-01-01 00:00:00|null|2023-11-20 10:00:00|null|null|null\n");
    // "AppType" must show the values inserted as "DeviceId". Both tokens existed before the row
    // version column did, so a length of 8 bytes shows that old rows were filled too.
    EXPECT_EQ(
        Rows(db, R"(SELECT "Token", "AppType", length("RowVersion"), "ReplacedByRefreshTokenId"
                          FROM "RefreshTokens" ORDER BY "Token")"),
        "tok-1|desktop|8|null\ntok-2|mobile|8|null\n");
    // Two rows and two distinct versions: the old rows did not get one shared value.
    EXPECT_EQ(Rows(db, R"(SELECT count(DISTINCT "RowVersion") FROM "RefreshTokens")"), "2\n");

    // New rows: the date defaults stay in the database, and row versions come by themselves.
    db.Execute(R"(INSERT INTO "AspNetUsers" ("Id", "EmailConfirmed", "PhoneNumberConfirmed",
                      "TwoFactorEnabled", "LockoutEnabled", "AccessFailedCount")
                  VALUES ('u3', false, false, false, false, 0))");
    EXPECT_EQ(
        Rows(db, R"(SELECT "LastLoginDate", "DateCreated" FROM "AspNetUsers" WHERE "Id" = 'u3')"),
        "0001-01-01 00:00:00|0001-01-01 00:00:00\n");
    // Leaves out "RowVersion", so a value read back afterwards can only have come from the
    // database.
    db.Execute(
        R"(INSERT INTO "RefreshTokens" ("AppType", "ExpiryDate", "IsRevoked", "Token", "UserId")
                  VALUES ('desktop', '2031-01-01', false, 'tok-3', 'u3'))");
    // Hex text survives the way out through Rows and back in as a text parameter, where decode
    // turns it into bytes again.
    const auto first = Rows(db, R"(SELECT encode("RowVersion", 'hex') FROM "RefreshTokens"
                                   WHERE "Token" = 'tok-3')");
    EXPECT_NE(first, "null\n");
    db.Execute(R"(UPDATE "RefreshTokens" SET "IsRevoked" = true WHERE "Token" = 'tok-3')");
    // Removes the newline that Rows puts after the row; with it the text would not be valid hex
    // for decode. An 8-byte version leaves 16 digits.
    const auto stale = first.substr(0, first.size() - 1);
    // The update in between has changed the version, so the WHERE clause matches no row, RETURNING
    // yields nothing and Rows gives the empty string. If updates left the version alone, the
    // token's id would come back here.
    EXPECT_EQ(Rows(db, R"(UPDATE "RefreshTokens" SET "IsRevoked" = false WHERE "Token" = 'tok-3'
                          AND "RowVersion" = decode($1, 'hex') RETURNING "Id")",
                   {stale}),
              "")
        << "an update naming the version read before the last update changes nothing";

    EXPECT_EQ(engine.AppliedMigrations(), IdRange(0, 18));
    EXPECT_EQ(Rows(db, R"(SELECT "ProductVersion" FROM "__MigrationHistory"
                          WHERE "MigrationId" = $1)",
                   {Id(18)}),
              "1.4.1\n");

    // A second run finds nothing to do.
    const auto before = Catalog(db, "public") + BaselineRows(db);
    // Besides the empty list, schema and rows are compared with the state before the run. The rows
    // include "RowVersion", so even an update that wrote the same values to a refresh token would
    // show.
    EXPECT_TRUE(engine.BringToLatest().empty());
    EXPECT_EQ(Catalog(db, "public") + BaselineRows(db), before);
    EXPECT_EQ(engine.AppliedMigrations().size(), Chain().Size());
}

// The rows are captured before the first migration, so the comparison at the end covers the whole
// way up and down, including the rename of "DeviceId" and back.
TEST_F(MigrationEnginePostgres, RevertingTheWholeChainLeavesTheBaselineTablesAndRows) {
    auto db = CreateBaseline("chain_revert");
    PgMigrationConnection connection(db);
    MigrationEngine engine(connection, generator_, Chain());
    const auto baselineRows = BaselineRows(db);

    engine.BringToLatest();
    // BeforeFirst undoes the first migration as well, so all nineteen ids come back, newest first.
    EXPECT_EQ(engine.RevertTo(MigrationEngine::BeforeFirst), IdRange(18, 0));

    // The schema still equals position 0 although migration 0 has been undone: reverting it
    // removes its history row but leaves the tables and their data in place.
    EXPECT_EQ(Catalog(db, "public"), ExpectedCatalog(0));
    EXPECT_EQ(BaselineRows(db), baselineRows);
    EXPECT_TRUE(engine.AppliedMigrations().empty());
}

// Every step, up and down, leaves the schema its target model declares; a required date keeps
// the database default that its alteration gave it, which no target model states.
TEST_F(MigrationEnginePostgres, EveryStepLeavesTheSchemaOfItsTargetModel) {
    auto db = CreateBaseline("chain_steps");
    PgMigrationConnection connection(db);
    MigrationEngine engine(connection, generator_, Chain());
    const auto lastLogin = Chain().RequireIndex(Ids::AddedLastLoginDateField);
    const auto required = Chain().RequireIndex(Ids::DateCreatedRequiredField);
    const auto optional = Chain().RequireIndex(Ids::DateCreateField);
    // States which defaults exist after a given position. "DateCreated" has one from the required
    // migration onward, except directly after DateCreateField. Reverting passes through the same
    // positions, so one rule serves both directions. The lines stand in alphabetical order because
    // ColumnsWithDefaults sorts them.
    auto expectedDefaults = [&](std::size_t applied) {
        std::string text;
        if (applied >= required && applied != optional) text += "AspNetUsers.DateCreated\n";
        if (applied >= lastLogin) text += "AspNetUsers.LastLoginDate\n";
        return text;
    };
    auto expectSchemaOf = [&](std::size_t applied) {
        // The same two checks run 37 times, 19 on the way up and 18 on the way down; the trace
        // tells which position a failure belongs to.
        SCOPED_TRACE("after " + Id(applied));
        EXPECT_EQ(Catalog(db, "public"), ExpectedCatalog(applied));
        EXPECT_EQ(ColumnsWithDefaults(db), expectedDefaults(applied));
    };

    for (std::size_t i = 0; i < Chain().Size(); ++i) {
        // Going one migration at a time makes each call return exactly one id and exposes schemas
        // in between that a full run would pass over unseen.
        EXPECT_EQ(engine.BringTo(Id(i)), std::vector<std::string>{Id(i)});
        expectSchemaOf(i);
    }
    const auto added = Chain().RequireIndex(Ids::DateCreatedField);
    // RevertTo keeps its target applied, so naming i - 1 undoes just migration i. Stopping at i >
    // 0 keeps i - 1 from wrapping; undoing migration 0 is left to the test of the whole revert.
    for (std::size_t i = Chain().Size() - 1; i > 0; --i) {
        EXPECT_EQ(engine.RevertTo(Id(i - 1)), std::vector<std::string>{Id(i)});
        expectSchemaOf(i - 1);
        if (i - 1 == added) {
            EXPECT_EQ(Rows(db, R"(SELECT count(*) FROM "AspNetUsers" WHERE "DateCreated" IS NULL)"),
                      "0\n")
                << "back to optional, the rows keep the values the required column gave them";
        }
    }
}

TEST_F(MigrationEnginePostgres, FillsGapsInTheHistoryInChainOrder) {
    auto db = CreateBaseline("chain_gaps");
    PgMigrationConnection connection(db);
    MigrationEngine engine(connection, generator_, Chain());
    engine.BringToLatest();
    // Two migrations undone by hand behind the engine's back, history rows included.
    db.Execute(R"(ALTER TABLE "RefreshTokens" DROP COLUMN "ReplacedByRefreshTokenId",
                  DROP COLUMN "RevokedAt";
                  ALTER TABLE "AspNetUsers" DROP COLUMN "CustomOutputFormatInstruction",
                  DROP COLUMN "PreferredChatLanguage", DROP COLUMN "PreferredOutputFormat")");
    // The engine judges by the history table, so without these rows it regards both migrations as
    // not applied. The columns had to be dropped as well, or adding them again would fail on the
    // existing names.
    db.Query(
        R"(DELETE FROM "__MigrationHistory" WHERE "MigrationId" IN ($1, $2))",
        {std::string(Ids::RefreshTokenIdempotentSupport), std::string(Ids::AddedPreferenceFields)});

    // Just the two missing migrations run, in chain order, although later ones are already
    // recorded as applied.
    EXPECT_EQ(engine.BringToLatest(),
              (std::vector<std::string>{std::string(Ids::RefreshTokenIdempotentSupport),
                                        std::string(Ids::AddedPreferenceFields)}));
    EXPECT_EQ(engine.AppliedMigrations(), IdRange(0, 18));
    EXPECT_EQ(Catalog(db, "public"), ExpectedCatalog(Chain().Size() - 1));
    const auto tokens = ColumnOrder(db, "RefreshTokens");
    // After the manual drop "RowVersion" was the last column, so the two columns added again
    // follow it.
    EXPECT_EQ(std::vector<std::string>(tokens.end() - 3, tokens.end()),
              (std::vector<std::string>{"RowVersion", "ReplacedByRefreshTokenId", "RevokedAt"}));
}

TEST_F(MigrationEnginePostgres, AFailingMigrationRollsBackAloneAndStopsTheRun) {
    auto db = CreateBaseline("chain_failure");
    // A column the sixth migration's last add will collide with.
    db.Execute(R"(ALTER TABLE "AspNetUsers" ADD COLUMN "StateProvince" text)");
    PgMigrationConnection connection(db);
    MigrationEngine engine(connection, generator_, Chain());

    // Written as try and catch instead of EXPECT_THROW because the message is checked too: it has
    // to name the migration that failed. FAIL() returns from the test, so a run without an
    // exception does not reach the checks below.
    try {
        engine.BringToLatest();
        FAIL() << "the collision must fail the run";
    } catch (const MigrationError& error) {
        EXPECT_NE(std::string(error.what()).find(Ids::AddedNewDemographicAndMembershipFields),
                  std::string::npos)
            << error.what();
    }
    // The migrations before the failing one stay applied, which shows that they were committed
    // separately and not in one transaction around the run.
    EXPECT_EQ(engine.AppliedMigrations(), IdRange(0, 4));
    const auto users = ColumnOrder(db, "AspNetUsers");
    // The colliding "StateProvince" was added before the run and so stands in front of
    // "LastLoginDate"; any add surviving from the failed migration would stand behind it.
    EXPECT_EQ(users.back(), "LastLoginDate") << "the failed migration's five earlier adds are gone";

    db.Execute(R"(ALTER TABLE "AspNetUsers" DROP COLUMN "StateProvince")");
    // Once the obstacle is gone, the same engine continues with the failed migration and does not
    // repeat the first five.
    EXPECT_EQ(engine.BringToLatest(), IdRange(5, 18));
}

TEST_F(MigrationEnginePostgres, OneEngineAtATimeMigratesADatabase) {
    auto db = CreateBaseline("chain_lock");
    // A second session is needed because an advisory lock does not block the session that already
    // holds it.
    auto other = PostgresCluster::Shared().Connect("chain_lock");
    other.Execute(generator_.AcquireLock());
    // Without a timeout the engine would wait for as long as the other session holds the lock, and
    // the test would hang. The setting belongs to the session, so it reaches the engine through
    // the shared connection.
    db.Execute("SET lock_timeout = '200ms'");
    PgMigrationConnection connection(db);
    MigrationEngine engine(connection, generator_, Chain());

    EXPECT_THROW(engine.BringToLatest(), MigrationError);
    // to_regclass gives NULL for a table that does not exist, so "t" means that not even the
    // history table was created.
    EXPECT_EQ(Rows(db, R"(SELECT to_regclass('"__MigrationHistory"') IS NULL)"), "t\n")
        << "nothing happens without the lock";

    // The session that took the lock has to release it; another session cannot do so.
    other.Execute(generator_.ReleaseLock());
    db.Execute("RESET lock_timeout");
    EXPECT_EQ(engine.BringToLatest(), IdRange(0, 18));
    // pg_locks covers the whole server, not just this database, so a lock held by an engine in
    // another database of the cluster would be counted too.
    EXPECT_EQ(Rows(other, "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"), "0\n")
        << "the engine releases the lock when done";
}

TEST_F(MigrationEnginePostgres, RefusesUnknownMigrations) {
    auto db = CreateBaseline("chain_unknown");
    PgMigrationConnection connection(db);
    MigrationEngine engine(connection, generator_, Chain());

    EXPECT_THROW(engine.BringTo("20240101000000_NotInTheChain"), MigrationError);
    // The unknown target is refused before the engine creates its history table.
    EXPECT_EQ(Rows(db, R"(SELECT to_regclass('"__MigrationHistory"') IS NULL)"), "t\n");

    // Applies one real migration, so that the history table exists before a foreign row is put
    // into it.
    engine.BringTo(Ids::InitialSchema);
    db.Execute(
        R"(INSERT INTO "__MigrationHistory" VALUES ('29990101000000_FromANewerRelease', 'x'))");
    EXPECT_THROW(engine.BringToLatest(), MigrationError);
    // An id the chain does not know stops both directions, since the engine has no operations for
    // undoing it or building on it.
    EXPECT_THROW(engine.RevertTo(MigrationEngine::BeforeFirst), MigrationError);
    // The two rows are the one for InitialSchema and the inserted one: neither refused call added
    // or removed any.
    EXPECT_EQ(Rows(db, R"(SELECT count(*) FROM "__MigrationHistory")"), "2\n");
    EXPECT_EQ(Catalog(db, "public"), ExpectedCatalog(0));
}

}  // namespace
}  // namespace Velmora::ServerModel::Migrations
