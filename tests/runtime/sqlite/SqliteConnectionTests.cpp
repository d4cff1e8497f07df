/*
 * Tests the SQLite layer against real database files: mapping described structs to tables, typed
 * queries, raw statements, error codes, transactions and use from several threads. The fixture
 * gives each test a folder of its own with a database that already holds an empty CachedDocuments
 * table, and removes it afterwards. Tests then change rows through the shared connection db_ and
 * read them back as structs or single values. Failures arrive as SqliteException, whose result
 * code is compared with SQLite's own constants.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <boost/describe/class.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/sqlite/SqliteConnection.h"
#include "runtime/sqlite/SqliteException.h"

namespace Velmora::Runtime {
namespace {

using Clock = std::chrono::system_clock;
using namespace std::chrono_literals;

// Main row type, with integers of two widths, text, a bool, two kinds of time and a nullable
// column.
struct CachedDocument {
    int VersionId = 0;
    int ResourceId = 0;
    std::string FilePath;
    std::int64_t FileSize = 0;
    Clock::time_point LastAccessed{};
    DateTime DateCached;
    bool IsEncrypted = false;
    std::optional<std::string> Title;

    // Supplies only the table name, key and index. The columns come from the described members
    // below.
    static SqliteTableDefinition SqliteTable() {
        return SqliteTableDefinition("CachedDocuments")
            .PrimaryKey("VersionId")
            .Index("IX_CachedDocuments_LastAccessed", {"LastAccessed"});
    }
    // Compares all members, so one equality check on a row read back covers every column.
    friend bool operator==(const CachedDocument&, const CachedDocument&) = default;
};
// This order is also the column order of the table. The raw INSERT without column names in a later
// test relies on it.
BOOST_DESCRIBE_STRUCT(CachedDocument, (),
                      (VersionId, ResourceId, FilePath, FileSize, LastAccessed, DateCached,
                       IsEncrypted, Title))

struct Note {
    std::int64_t Id = 0;
    std::string Text;
    // The key is generated by the database, and Insert writes it back into the row passed to it.
    static SqliteTableDefinition SqliteTable() {
        return SqliteTableDefinition("Notes").AutoIncrementKey("Id");
    }
};
BOOST_DESCRIBE_STRUCT(Note, (), (Id, Text))

struct BadKeyRow {
    int Id = 0;
    // The key names no described member, so CreateTable must refuse this type with SQLITE_MISUSE.
    static SqliteTableDefinition SqliteTable() {
        return SqliteTableDefinition("Bad").PrimaryKey("Missing");
    }
};
BOOST_DESCRIBE_STRUCT(BadKeyRow, (), (Id))

struct SizeSummary {
    std::int64_t Total = 0;
    std::int64_t Rows = 0;
    // No query supplies this column, which shows that a member without a matching column keeps its
    // initial value.
    std::string Untouched = "initial";
};
BOOST_DESCRIBE_STRUCT(SizeSummary, (), (Total, Rows, Untouched))

class SqliteConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and neighbouring tests apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-sqlite-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, so the table starts
        // empty.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The folder has to exist first: opening a file in a missing folder fails with
        // SQLITE_CANTOPEN.
        db_ = SqliteConnection::Open(DatabasePath());
        db_->CreateTable<CachedDocument>();
    }
    void TearDown() override {
        // Gives up the connection before its files are deleted.
        db_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path DatabasePath() const { return folder_ / "index.db"; }

    // Derives the other columns from the id: 7 gives ResourceId 70 and /cache/7.bin. Both time
    // columns hold the same instant, and Title starts as NULL.
    static CachedDocument Document(int versionId, Clock::time_point accessed,
                                   std::int64_t size = 100) {
        return {versionId, versionId * 10, "/cache/" + std::to_string(versionId) + ".bin",
                size,      accessed,       DateTime::FromTimePoint(accessed),
                true,      std::nullopt};
    }

    std::filesystem::path folder_;
    std::shared_ptr<SqliteConnection> db_;
};

// A fixed instant whose tick count is known: 2024-02-29T12:00:00Z.
const Clock::time_point kLeapDayNoon = Clock::time_point(1'709'208'000s);
// A tick is 100 ns, counted from 0001-01-01. The Unix epoch is tick 621,355,968,000,000,000;
// adding 1,709,208,000 s times 10,000,000 gives this number.
constexpr std::int64_t kLeapDayNoonTicks = 638'448'048'000'000'000;

TEST_F(SqliteConnectionTest, RowRoundTripsThroughInsertFindUpdateAndDelete) {
    // The extra 12,300 ns are exactly 123 ticks, so the value uses the finest stored precision and
    // still comes back equal.
    CachedDocument row = Document(7, kLeapDayNoon + 123ns * 100);
    // The escapes are UTF-8 sequences of three and four bytes, which must come back unchanged.
    row.Title = "Leitlinie \xe2\x80\x94 \xe6\x8c\x87\xe5\x8d\x97 \xf0\x9f\x98\x80";
    db_->Insert(row);

    EXPECT_EQ(db_->Find<CachedDocument>(7), row);
    EXPECT_EQ(db_->Find<CachedDocument>(8), std::nullopt);

    // Five billion does not fit in 32 bits, so the column must be bound and read as a 64-bit
    // integer.
    row.FileSize = 5'000'000'000;
    // Clearing the title checks that an update can turn a value into NULL, not only replace it.
    row.Title.reset();
    row.IsEncrypted = false;
    // Update and Delete return the number of rows changed, so a missing row gives 0 and is not an
    // error.
    EXPECT_EQ(db_->Update(row), 1);
    EXPECT_EQ(db_->Find<CachedDocument>(7), row);
    EXPECT_EQ(db_->Update(Document(99, kLeapDayNoon)), 0) << "update of a missing row changes none";

    EXPECT_EQ(db_->Delete<CachedDocument>(7), 1);
    EXPECT_EQ(db_->Delete<CachedDocument>(7), 0);
    EXPECT_EQ(db_->Find<CachedDocument>(7), std::nullopt);
}

TEST_F(SqliteConnectionTest, PointsInTimeAreStoredAsTicksSinceYearOne) {
    CachedDocument row = Document(1, kLeapDayNoon);
    // The same instant expressed in local time must be stored as UTC ticks. On a machine set to
    // UTC the two clock readings coincide, so there the conversion is not really put to the test.
    row.DateCached = DateTime(2024, 2, 29, 12, 0, 0, 0, DateTimeKind::Utc).ToLocalTime();
    db_->Insert(row);
    for (const char* column : {"LastAccessed", "DateCached"}) {
        // A column name cannot be a bound parameter, so it is joined into the text, while the id
        // is bound.
        EXPECT_EQ(
            db_->ExecuteScalar<std::int64_t>(
                std::string("SELECT ") + column + " FROM CachedDocuments WHERE VersionId = ?", 1),
            kLeapDayNoonTicks)
            << column;
    }
    const auto stored = db_->Find<CachedDocument>(1);
    EXPECT_EQ(stored->DateCached.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(stored->DateCached.Ticks(), kLeapDayNoonTicks);

    // Tick 0 (0001-01-01) is outside the clock's nanosecond range: reported, not wrapped.
    db_->Execute("UPDATE CachedDocuments SET LastAccessed = 0");
    try {
        db_->Find<CachedDocument>(1);
        FAIL() << "expected a range error";
    } catch (const SqliteException& error) {
        EXPECT_EQ(error.ResultCode(), SQLITE_MISMATCH);
        // The message has to name the column, so the bad value can be found in a wide row.
        EXPECT_NE(std::string(error.what()).find("LastAccessed"), std::string::npos);
    }
}

TEST_F(SqliteConnectionTest, CreateTableKeepsRowsOfAnExistingTableAndAddsItsIndex) {
    db_->Insert(Document(1, kLeapDayNoon));
    // Drops the fixture's connection, so that the next Open works on a file that already has the
    // table, index and row.
    db_.reset();

    db_ = SqliteConnection::Open(DatabasePath());
    db_->CreateTable<CachedDocument>();
    EXPECT_EQ(db_->Count<CachedDocument>(), 1);
    // Creating the table a second time must keep the row and leave exactly one index of this name.
    EXPECT_EQ(db_->ExecuteScalar<std::int64_t>(
                  "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                  "IX_CachedDocuments_LastAccessed"),
              1);
}

TEST_F(SqliteConnectionTest, DatabaseFileIsPrivateAndSharedByOneConnection) {
    struct stat info {};
    ASSERT_EQ(::stat(DatabasePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);

    // A different spelling of the same path must yield the very same connection object, so paths
    // are not matched as raw text. Another file gets its own connection.
    EXPECT_EQ(SqliteConnection::Open(folder_ / "." / "index.db"), db_);
    EXPECT_NE(SqliteConnection::Open(folder_ / "other.db"), db_);
}

TEST_F(SqliteConnectionTest, DuplicateKeyFailsWithConstraintAndKeepsTheFirstRow) {
    db_->Insert(Document(1, kLeapDayNoon, 10));
    try {
        db_->Insert(Document(1, kLeapDayNoon, 20));
        FAIL() << "expected a constraint failure";
    } catch (const SqliteException& error) {
        // This is an extended result code, 1555, which is SQLITE_CONSTRAINT (19) plus 6 times 256.
        // The connection must therefore report extended codes.
        EXPECT_EQ(error.ResultCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
    // Size 10 belongs to the first insert, so the failed one neither replaced nor altered the row.
    EXPECT_EQ(db_->Find<CachedDocument>(1)->FileSize, 10);
}

TEST_F(SqliteConnectionTest, GeneratedKeyIsWrittenBackIntoTheRow) {
    db_->CreateTable<Note>();
    // Id stays 0 here, and Insert fills it in. The rows must be variables for the new key to be
    // seen.
    Note first{.Text = "a"};
    Note second{.Text = "b"};
    db_->Insert(first);
    db_->Insert(second);
    EXPECT_EQ(first.Id, 1);
    EXPECT_EQ(second.Id, 2);
    EXPECT_EQ(db_->Find<Note>(2)->Text, "b");
}

TEST_F(SqliteConnectionTest, QueriesFilterOrderLimitCountAndDelete) {
    using Q = SqliteQuery<CachedDocument>;
    // Access times run in the order 4, 2, 3, 1, which matches neither insertion nor id order, so a
    // missing ORDER BY would show.
    db_->Insert(Document(1, kLeapDayNoon + 3s, 300));
    db_->Insert(Document(2, kLeapDayNoon + 1s, 100));
    db_->Insert(Document(3, kLeapDayNoon + 2s, 200));
    CachedDocument titled = Document(4, kLeapDayNoon, 400);
    titled.Title = "x";
    db_->Insert(titled);

    auto ids = [](const std::vector<CachedDocument>& rows) {
        std::vector<int> result;
        for (const auto& row : rows) result.push_back(row.VersionId);
        return result;
    };
    EXPECT_EQ(ids(db_->Select(Q().OrderBy(&CachedDocument::LastAccessed))),
              (std::vector{4, 2, 3, 1}));
    // The limit applies after sorting: descending order is 1, 3, 2, 4, and the first two remain.
    EXPECT_EQ(ids(db_->Select(
                  Q().OrderBy(&CachedDocument::LastAccessed, SqliteOrder::Descending).Limit(2))),
              (std::vector{1, 3}));
    // Conditions are joined with AND. Size 100 fails the first and 400 fails the second, which
    // leaves rows 1 and 3. A raw condition can be mixed with typed ones.
    EXPECT_EQ(ids(db_->Select(Q().Where(&CachedDocument::FileSize, SqliteOperator::Greater, 150)
                                  .Where("FileSize < ?", {SqliteValue(std::int64_t{400})})
                                  .OrderBy(&CachedDocument::VersionId))),
              (std::vector{1, 3}));
    // In SQL a comparison with = NULL is never true, so an empty value has to become an IS NULL
    // test. NotEqual below needs IS NOT NULL for the same reason.
    EXPECT_EQ(ids(db_->Select(Q().Where(&CachedDocument::Title, SqliteOperator::Equal, std::nullopt)
                                  .OrderBy(&CachedDocument::VersionId))),
              (std::vector{1, 2, 3}));
    EXPECT_EQ(db_->FirstOrDefault(
                     Q().Where(&CachedDocument::Title, SqliteOperator::NotEqual, std::nullopt))
                  ->VersionId,
              4);
    EXPECT_EQ(db_->Count(Q().Where(&CachedDocument::FileSize, SqliteOperator::LessOrEqual, 200)),
              2);

    // Sizes 100 and 200 match, which removes rows 2 and 3 and leaves two for DeleteAll.
    EXPECT_EQ(db_->Delete(Q().Where(&CachedDocument::FileSize, SqliteOperator::Less, 250)), 2);
    EXPECT_EQ(db_->DeleteAll<CachedDocument>(), 2);
    EXPECT_EQ(db_->Count<CachedDocument>(), 0);
    EXPECT_EQ(db_->FirstOrDefault(Q()), std::nullopt);
}

TEST_F(SqliteConnectionTest, RawStatementsBindValuesAndMapResultColumnsByName) {
    // The quote and the SQL after it must be stored as plain text, because bound values are not
    // parsed as part of the statement.
    const std::string hostile = "x'); DROP TABLE CachedDocuments; --";
    // Eight values without column names fill the columns in declaration order; nullptr becomes a
    // NULL title.
    db_->Execute("INSERT INTO CachedDocuments VALUES (?, ?, ?, ?, ?, ?, ?, ?)", 1, 2, hostile,
                 std::int64_t{10}, kLeapDayNoon, DateTime(), true, nullptr);
    db_->Insert(Document(2, kLeapDayNoon, 32));
    EXPECT_EQ(db_->Find<CachedDocument>(1)->FilePath, hostile);

    // The sizes are 10 and 32, so no row exceeds 100. SUM over no rows is NULL, which COALESCE
    // turns into 0.
    EXPECT_EQ(db_->ExecuteScalar<std::int64_t>(
                  "SELECT COALESCE(SUM(FileSize), 0) FROM CachedDocuments WHERE FileSize > ?", 100),
              0);
    // Without a matching row the result is empty, so the caller asks for an optional.
    EXPECT_EQ(db_->ExecuteScalar<std::optional<std::int64_t>>(
                  "SELECT FileSize FROM CachedDocuments WHERE VersionId = ?", 99),
              std::nullopt);

    // The aliases total and ROWS differ in case from the members Total and Rows, so columns are
    // matched without regard to case. The sum is 10 + 32 = 42.
    const auto summary = db_->Query<SizeSummary>(
        "SELECT SUM(FileSize) AS total, COUNT(*) AS ROWS FROM CachedDocuments");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].Total, 42);
    EXPECT_EQ(summary[0].Rows, 2);
    EXPECT_EQ(summary[0].Untouched, "initial");

    EXPECT_EQ(db_->Query<int>("SELECT VersionId FROM CachedDocuments ORDER BY VersionId"),
              (std::vector{1, 2}));
}

TEST_F(SqliteConnectionTest, MisuseAndBadValuesFailWithClearErrors) {
    // The column has no declared type, so SQLite keeps integers and NULL as given, and the
    // failures below come from converting the result.
    db_->Execute("CREATE TABLE Loose (Value)");
    // 2^40 is 1,099,511,627,776: valid for SQLite but too large for a 32-bit int.
    db_->Execute("INSERT INTO Loose VALUES (?)", std::int64_t{1} << 40);
    db_->Execute("INSERT INTO Loose VALUES (NULL)");

    struct Case {
        const char* Name;
        std::function<void()> Action;
        int ExpectedCode;
    };
    const std::vector<Case> cases = {
        {"too few parameters", [&] { db_->Execute("SELECT ? + ?", 1); }, SQLITE_RANGE},
        {"two statements", [&] { db_->Execute("SELECT 1; DELETE FROM CachedDocuments"); },
         SQLITE_MISUSE},
        {"syntax error", [&] { db_->Execute("SELEC 1"); }, SQLITE_ERROR},
        {"value out of int range",
         [&] { db_->Query<int>("SELECT Value FROM Loose WHERE Value IS NOT NULL"); },
         SQLITE_MISMATCH},
        {"NULL into a plain member",
         [&] { db_->Query<std::int64_t>("SELECT Value FROM Loose WHERE Value IS NULL"); },
         SQLITE_MISMATCH},
        {"text into an integer", [&] { db_->ExecuteScalar<int>("SELECT 'abc'"); }, SQLITE_MISMATCH},
        {"primary key not a column", [&] { db_->CreateTable<BadKeyRow>(); }, SQLITE_MISUSE},
        {"file in a missing folder",
         [&] { SqliteConnection::Open(folder_ / "missing" / "index.db"); }, SQLITE_CANTOPEN},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        try {
            testCase.Action();
            ADD_FAILURE() << "expected an error";
        } catch (const SqliteException& error) {
            // The low byte of an extended result code is its primary code, so the table can list
            // primary codes whichever kind is reported.
            EXPECT_EQ(error.ResultCode() & 0xff, testCase.ExpectedCode) << error.what();
        }
    }
    EXPECT_EQ(db_->Count<CachedDocument>(), 0);
}

TEST_F(SqliteConnectionTest, TransactionsCommitOrRollBackAsAWhole) {
    db_->RunInTransaction([&] {
        db_->Insert(Document(1, kLeapDayNoon));
        db_->Insert(Document(2, kLeapDayNoon));
    });
    // The second insert hits the key of row 1, and the exception must undo row 3 as well, leaving
    // two rows.
    EXPECT_THROW(db_->RunInTransaction([&] {
        db_->Insert(Document(3, kLeapDayNoon));
        db_->Insert(Document(1, kLeapDayNoon));  // duplicate key
    }),
                 SqliteException);
    EXPECT_EQ(db_->Count<CachedDocument>(), 2);

    // The callback's result is passed through. The inner exception is caught inside the outer
    // callback, so the outer work goes on and commits: rows 1, 2 and 4 make three, while row 5 is
    // undone.
    const int kept = db_->RunInTransaction([&] {
        db_->Insert(Document(4, kLeapDayNoon));
        EXPECT_THROW(db_->RunInTransaction([&] {
            db_->Insert(Document(5, kLeapDayNoon));
            throw std::runtime_error("inner work failed");
        }),
                     std::runtime_error);
        return db_->Count<CachedDocument>();
    });
    EXPECT_EQ(kept, 3) << "the inner savepoint alone is rolled back";
    EXPECT_EQ(db_->Count<CachedDocument>(), 3);
}

TEST_F(SqliteConnectionTest, OneConnectionServesSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kRowsPerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The loop variable and path are copied, since t changes while the threads run. Opening
        // the same path gives each thread the connection the fixture already holds.
        threads.emplace_back([t, path = DatabasePath()] {
            auto db = SqliteConnection::Open(path);
            for (int i = 0; i < kRowsPerThread; ++i) {
                // Gives each thread its own block of ids, for example 50 to 74 for thread 2, so no
                // insert collides with another.
                const int id = t * kRowsPerThread + i;
                db->Insert(Document(id, kLeapDayNoon + std::chrono::seconds(id)));
                EXPECT_TRUE(db->Find<CachedDocument>(id).has_value());
            }
        });
    }
    // All threads must finish before the count, which then has to be 4 times 25, or 100.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(db_->Count<CachedDocument>(), kThreads * kRowsPerThread);
}

}  // namespace
}  // namespace Velmora::Runtime
