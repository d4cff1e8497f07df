/*
 * Checks that comparing two models reports a difference once, by a path that leads to it.
 * BuildUsers makes the expected model; a test copies it, changes the copy and compares the two, so
 * whatever is reported stems from that change. The cases reach annotations, properties and indexes
 * by position or drop the last element, so they depend on the order in which BuildUsers declares
 * things.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/ModelComparer.h"

namespace Velmora::ServerModel::Modeling {
namespace {

// Positions matter to the cases below: User stands before Token, and its properties run Id, Email,
// NormalizedEmail, BirthDate, so pop_back drops BirthDate or Token. Two indexes share the column
// NormalizedEmail and differ by name alone, while the index of Token has no name and is told by
// its column.
Model BuildUsers() {
    ModelBuilder builder;
    builder.HasAnnotation("ProductVersion", std::string("1.0"));
    auto users = builder.Entity("User");
    users.Property<std::string>("Id");
    users.Property<std::optional<std::string>>("Email").HasMaxLength(256);
    users.Property<std::optional<std::string>>("NormalizedEmail").HasMaxLength(256);
    users.Property<std::optional<DateTime>>("BirthDate");
    users.HasKey({"Id"});
    users.HasIndex({"NormalizedEmail"}).HasDatabaseName("EmailIndex");
    users.HasIndex({"NormalizedEmail"}).HasDatabaseName("EmailIndexCopy");
    users.ToTable("Users");
    auto tokens = builder.Entity("Token");
    tokens.Property<std::int32_t>("Id");
    tokens.Property<std::string>("UserId").IsRequired();
    tokens.HasIndex({"UserId"});
    tokens.HasOne("User").WithMany().HasForeignKey({"UserId"});
    tokens.ToTable("Tokens");
    return builder.Build();
}

struct ComparerCase {
    const char* Name;
    std::function<void(Model&)> Change;
    // Compared as a list, so both the number of differences and their order count. An empty list
    // means that the models must be found equal.
    std::vector<std::string> ExpectedPaths;

    friend void PrintTo(const ComparerCase& c, std::ostream* os) { *os << c.Name; }
};

class ModelComparerTest : public testing::TestWithParam<ComparerCase> {};

TEST_P(ModelComparerTest, ReportsEachDifferenceOnce) {
    const auto expected = BuildUsers();
    auto actual = expected;
    GetParam().Change(actual);
    std::vector<std::string> paths;
    for (const auto& difference : ModelComparer::Compare(expected, actual)) {
        paths.push_back(difference.Path);
    }
    EXPECT_EQ(paths, GetParam().ExpectedPaths);
}

INSTANTIATE_TEST_SUITE_P(
    ModelComparer, ModelComparerTest,
    testing::Values(
        ComparerCase{"Identical", [](Model&) {}, {}},
        ComparerCase{"Annotation",
                     [](Model& m) { m.Annotations[0].Value = std::string("2.0"); },
                     {"model / annotation ProductVersion / value"}},
        ComparerCase{"PropertyFacet",
                     [](Model& m) { m.GetEntity("User").GetProperty("Email").MaxLength = 255; },
                     {"entity User / property Email / max-length"}},
        ComparerCase{"PropertyMadeRequiredAndGivenADefault",
                     [](Model& m) {
                         // Two facets of one property change, so two paths are expected, null
                         // before default.
                         auto& birth = m.GetEntity("User").GetProperty("BirthDate");
                         birth.IsNullable = false;
                         birth.DefaultValue = DateTime{};
                     },
                     {"entity User / property BirthDate / null",
                      "entity User / property BirthDate / default"}},
        ComparerCase{"PropertyDropped",
                     [](Model& m) { m.GetEntity("User").Properties.pop_back(); },
                     {"entity User / property BirthDate"}},
        ComparerCase{"PropertyRenamed",
                     [](Model& m) { m.GetEntity("User").GetProperty("BirthDate").Name = "Born"; },
                     {"entity User / property BirthDate", "entity User / property Born"}},
        ComparerCase{"PropertiesReordered",
                     [](Model& m) {
                         // Swaps Email and NormalizedEmail. Both are still there under their
                         // names, so a single path for the order is expected instead of one per
                         // property.
                         auto& p = m.GetEntity("User").Properties;
                         std::swap(p[1], p[2]);
                     },
                     {"entity User / property order"}},
        // Two indexes cover the same column: only the one whose name changed differs.
        ComparerCase{"OneOfTwoIndexesOnAColumnRenamed",
                     [](Model& m) { m.GetEntity("User").Indexes[1].Name = "EmailIndex2"; },
                     {"entity User / index EmailIndexCopy", "entity User / index EmailIndex2"}},
        ComparerCase{"UnnamedIndexMadeUnique",
                     [](Model& m) { m.GetEntity("Token").Indexes[0].IsUnique = true; },
                     {"entity Token / index (UserId) / unique"}},
        ComparerCase{"DeleteBehaviour",
                     [](Model& m) {
                         // The foreign key has no name, so its path is made from its column and
                         // principal.
                         m.GetEntity("Token").ForeignKeys[0].OnDelete = DeleteBehavior::NoAction;
                     },
                     {"entity Token / foreign-key (UserId) -> User / on-delete"}},
        ComparerCase{"TableRenamed",
                     [](Model& m) { m.GetEntity("Token").TableName = "Tokens2"; },
                     {"entity Token / table"}},
        ComparerCase{
            "EntityMissing", [](Model& m) { m.EntityTypes.pop_back(); }, {"entity Token"}}),
    [](const testing::TestParamInfo<ComparerCase>& info) { return info.param.Name; });

TEST(ModelComparer, OrderCanBeIgnored) {
    const auto expected = BuildUsers();
    auto actual = expected;
    // One swap inside User and one of the entities themselves: with order compared that makes 2
    // differences, and with CompareOrder off none, because the elements still match by name.
    std::swap(actual.GetEntity("User").Properties[1], actual.GetEntity("User").Properties[2]);
    std::swap(actual.EntityTypes[0], actual.EntityTypes[1]);
    EXPECT_TRUE(ModelComparer::Compare(expected, actual, {.CompareOrder = false}).empty());
    EXPECT_EQ(ModelComparer::Compare(expected, actual).size(), 2u);
}

TEST(ModelComparer, DescribesDifferencesWithBothSides) {
    const auto expected = BuildUsers();
    auto actual = expected;
    // Takes the length away instead of changing it, so the text must show 256 on one side and
    // (none) on the other.
    actual.GetEntity("User").GetProperty("Email").MaxLength.reset();
    EXPECT_EQ(ModelComparer::Describe(ModelComparer::Compare(expected, actual)),
              "entity User / property Email / max-length: expected 256, actual (none)\n");
}

}  // namespace
}  // namespace Velmora::ServerModel::Modeling
