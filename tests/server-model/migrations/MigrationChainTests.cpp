/*
 * Checks the recorded schema history purely in memory, by comparing model objects. Each migration
 * supplies forward and backward operations plus a target model; the operations are replayed on the
 * neighbouring target and the result must match the written one, with an empty difference report
 * meaning agreement. The last target is then tied to the snapshot through a fixed list of
 * differences, and the snapshot to the model the identity context configures. Remaining tests feed
 * broken identifiers and misfit operations to the chain and the replayer, which must throw. A new
 * migration changes several expectations together: the name list, the product versions and the
 * snapshot difference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "server-model/ModelNames.h"
#include "server-model/migrations/ContextMigration.h"
#include "server-model/migrations/MigrationChain.h"
#include "server-model/migrations/MigrationError.h"
#include "server-model/migrations/MigrationNames.h"
#include "server-model/migrations/ModelReplayer.h"
#include "server-model/migrations/chain/IdentityStoreChain.h"
#include "server-model/modeling/ModelComparer.h"
#include "server-model/snapshot/ApplicationDbContextModelSnapshot.h"
#include "server-model/sql/SqlServerTypeMapper.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Modeling::Model;
using Modeling::ModelComparer;
using Modeling::ModelDifference;

const MigrationChain& Chain() {
    return IdentityStoreChain::Migrations();
}

// The product version records which model layer wrote a model; it does not identify a schema
// and replay leaves it alone, so a replayed model takes the expected one's before comparing.
std::string ReplayDifferences(const Model& expected, Model replayed) {
    // Replaces the whole set of model-wide annotations, not just the product version, so a replay
    // test cannot notice any of them changing. The identifier length, identity seed and identity
    // increment are therefore checked on the target models in a test of their own. The argument is
    // taken by value, which keeps the overwrite away from the caller's model.
    replayed.Annotations = expected.Annotations;
    // The expected model goes first, so in each reported difference its value precedes the
    // replayed one. No differences give an empty string, which is what the callers compare with.
    return ModelComparer::Describe(ModelComparer::Compare(expected, replayed));
}

TEST(IdentityStoreChain, ListsTheNineteenMigrationsInOrderWithIncreasingIds) {
    const std::vector<std::string> expected{"InitialSchema",
                                            "AddUserProfileFields",
                                            "AddUserProfileFieldsV2",
                                            "RefactoredFields",
                                            "AddedLastLoginDateField",
                                            "AddedNewDemographicAndMembershipFields",
                                            "RenamedMemberTypeField",
                                            "RemovedBirthdateFieldType",
                                            "AddedBirthdateField",
                                            "AddedMemberCategoryField",
                                            "DateCreatedField",
                                            "DateCreatedRequiredField",
                                            "DateCreateField",
                                            "DateCreatedRequiredForRealField",
                                            "RefreshTokenIdempotentSupport",
                                            "RenamedDeviceIdToAppType",
                                            "AddedRefreshTokenRowVersion",
                                            "AddedPreferenceFields",
                                            "AddedPreferredLanguageColumn"};
    // Names and ids are collected first and compared as whole lists, so a failure prints the full
    // sequence instead of the first mismatch.
    std::vector<std::string> names;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < Chain().Size(); ++i) {
        names.emplace_back(Chain().At(i).Name());
        ids.emplace_back(Chain().At(i).Id());
    }
    EXPECT_EQ(names, expected);
    // Sorting alone lets equal neighbours through, so the next check is needed as well. In a
    // sorted list duplicates are always adjacent, which is why looking at neighbours is enough to
    // prove uniqueness.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "ids must be unique";
}

// The first migration has a target model but no operations in either direction. Replay has to
// start from that model, so its size is pinned here: nine entity types, and sixteen properties on
// the user.
TEST(IdentityStoreChain, BaselineChangesNothing) {
    EXPECT_TRUE(Chain().At(0).UpOperations().empty());
    EXPECT_TRUE(Chain().At(0).DownOperations().empty());
    const auto baseline = Chain().At(0).TargetModel();
    EXPECT_EQ(baseline.EntityTypes.size(), 9u);
    EXPECT_EQ(baseline.GetEntity(Names::Entities::ApplicationUser).Properties.size(), 16u);
}

// Each target model is written out on its own; replaying the operations must reproduce it.
TEST(IdentityStoreChain, UpFromThePreviousTargetGivesEachTargetModel) {
    // Starts at 1 because the baseline has no earlier target to replay from. With nineteen
    // migrations this covers indexes 1 to 18, each starting from the written target before it, so
    // an error in one step does not spread into the next.
    for (std::size_t i = 1; i < Chain().Size(); ++i) {
        const auto& migration = Chain().At(i);
        SCOPED_TRACE(std::string(migration.Name()));
        const auto replayed =
            ModelReplayer::Apply(Chain().ModelBefore(i), migration.UpOperations());
        EXPECT_EQ(ReplayDifferences(migration.TargetModel(), replayed), "");
    }
}

// Mirror of the forward test: the backward operations start from a migration's own target and must
// arrive at the one before it. Index 1 leads back to the baseline.
TEST(IdentityStoreChain, DownFromEachTargetGivesThePreviousTargetModel) {
    for (std::size_t i = 1; i < Chain().Size(); ++i) {
        const auto& migration = Chain().At(i);
        SCOPED_TRACE(std::string(migration.Name()));
        const auto replayed =
            ModelReplayer::Apply(migration.TargetModel(), migration.DownOperations());
        EXPECT_EQ(ReplayDifferences(Chain().ModelBefore(i), replayed), "");
    }
}

TEST(IdentityStoreChain, ProductVersionsTakeSixValuesAlongTheChainAndASeventhInTheSnapshot) {
    const std::vector<std::string> expected{
        "1.0.0", "1.0.0", "1.0.0", "1.1.0", "1.1.0", "1.1.0", "1.1.0", "1.1.0", "1.1.0", "1.1.0",
        "1.1.0", "1.1.0", "1.1.0", "1.1.0", "1.1.0", "1.2.0", "1.3.0", "1.4.0", "1.4.1"};
    std::vector<std::string> versions;
    for (std::size_t i = 0; i < Chain().Size(); ++i) {
        const auto model = Chain().At(i).TargetModel();
        // The version is read as a string alternative; std::get throws if the annotation holds
        // another type, which fails the test.
        versions.push_back(
            std::get<std::string>(model.FindAnnotation(Names::Annotations::ProductVersion)->Value));
    }
    EXPECT_EQ(versions, expected);
}

// The chain ends short of the current model: two users columns, four tables and the product
// version are all that tell them apart.
TEST(ApplicationDbContextModelSnapshot, EqualsTheLastTargetModelPlusTheKnownDifference) {
    const auto snapshot = ApplicationDbContextModelSnapshot().GetModel();
    const auto last = Chain().At(Chain().Size() - 1).TargetModel();
    const std::string users = "entity " + std::string(Names::Entities::ApplicationUser);
    auto onlyInSnapshot = [](std::string_view entity) {
        return ModelDifference{"entity " + std::string(entity), "present", "missing"};
    };
    // In each entry the snapshot's value comes second and the last target's third, matching the
    // argument order of the comparison below. The product version therefore reads 1.5.0 against
    // 1.4.1, the latter being the final entry of the version list in the test above.
    std::vector<ModelDifference> expected{
        {"model / annotation Model:ProductVersion / value", "\"1.5.0\"", "\"1.4.1\""},
        onlyInSnapshot(Names::Entities::DownloadClickEvent),
        onlyInSnapshot(Names::Entities::UserDeviceToken),
        onlyInSnapshot(Names::Entities::InAppEventContent),
        onlyInSnapshot(Names::Entities::Zentra2026ContestEntry),
        {users + " / property GamificationEnabled", "present", "missing"},
        {users + " / property PersonaPromptingEnabled", "present", "missing"},
    };
    auto actual = ModelComparer::Compare(snapshot, last);
    // Both lists are sorted by path, so the expectation does not depend on the order in which the
    // comparer finds differences. The paths in the expected list are distinct, which leaves no
    // ties to settle.
    auto byPath = [](const ModelDifference& a, const ModelDifference& b) {
        return a.Path < b.Path;
    };
    std::sort(expected.begin(), expected.end(), byPath);
    std::sort(actual.begin(), actual.end(), byPath);
    // Compared as descriptions so that a failure shows readable text for both sides.
    EXPECT_EQ(ModelComparer::Describe(actual), ModelComparer::Describe(expected));
}

// Every target model and the snapshot state the identifier length and the identity increment as
// 32-bit integers and the identity seed as a 64-bit one, and name the own entity types in the
// service's class-library namespace.
TEST(IdentityStoreChain, AnnotationsKeepTheirWidthsAndTypeNamesTheirNamespace) {
    std::vector<Model> models;
    for (std::size_t i = 0; i < Chain().Size(); ++i) models.push_back(Chain().At(i).TargetModel());
    models.push_back(ApplicationDbContextModelSnapshot().GetModel());
    for (const Model& model : models) {
        // std::get checks the width as well as the number: it throws when the value is held as a
        // different integer type, so a 64-bit 128 would fail here. The seed below is read as
        // 64-bit for the same reason.
        EXPECT_EQ(std::get<std::int32_t>(
                      model.FindAnnotation(Names::Annotations::MaxIdentifierLength)->Value),
                  128);
        EXPECT_EQ(
            std::get<std::int64_t>(model.FindAnnotation(Names::Annotations::IdentitySeed)->Value),
            1);
        EXPECT_EQ(std::get<std::int32_t>(
                      model.FindAnnotation(Names::Annotations::IdentityIncrement)->Value),
                  1);
        EXPECT_NE(model.FindEntity("Velmora.ClassLibrary.Identity.ApplicationUser"), nullptr);
        EXPECT_NE(model.FindEntity("Velmora.ClassLibrary.Identity.RefreshToken"), nullptr);
    }
}

TEST(IdentityStoreChain, EveryMigrationAndTheSnapshotAreBoundToTheIdentityContext) {
    // Compared by type identity, so a migration bound to another context type fails even if the
    // two contexts configure equal models.
    const std::type_info& context = typeid(Identity::ApplicationDbContext);
    for (std::size_t i = 0; i < Chain().Size(); ++i) {
        EXPECT_EQ(Chain().At(i).ContextType(), context) << Chain().At(i).Name();
    }
    EXPECT_EQ(ApplicationDbContextModelSnapshot().ContextType(), context);
}

// The context's model in the form of a recorded one: entity types named by their full type names,
// column types resolved by the type mapper, and only the facts a recorded model carries (no
// entity sets, configuration steps or construction defaults; the model-wide annotations are
// recorded only, so they come from `recorded`).
Model AsRecorded(Model model, const Model& recorded) {
    // Finds the recorded entity whose name, without namespace and type arguments, equals the given
    // short name. A name without a match is returned unchanged, and so is one that is already
    // full, since the short part never contains a dot.
    auto fullName = [&](const std::string& name) {
        for (const auto& entity : recorded.EntityTypes) {
            const std::string_view full = entity.Name;
            const auto generic = full.find('<');
            // Searches backwards from the angle bracket so that dots inside type arguments are
            // ignored: "A.B.Role<C.D>" gives "Role", not "D>". Without a bracket the search covers
            // the whole name, and without a dot npos + 1 wraps to 0, so the name is taken from its
            // start.
            const auto shortStart = full.rfind('.', generic) + 1;
            if (full.substr(shortStart, generic - shortStart) == name) return entity.Name;
        }
        return name;
    };
    for (auto& entity : model.EntityTypes) {
        // Must come before the lookup in the recorded model below, which goes by full name.
        entity.Name = fullName(entity.Name);
        entity.EntitySetName.reset();
        entity.ConfigurationStep.reset();
        entity.ConstructionDefaults.clear();
        for (auto& foreignKey : entity.ForeignKeys) {
            // Foreign keys and navigations refer to entities by name, so they need the same
            // renaming or they would differ from the recorded ones.
            foreignKey.PrincipalEntity = fullName(foreignKey.PrincipalEntity);
        }
        for (auto& navigation : entity.Navigations) {
            navigation.TargetEntity = fullName(navigation.TargetEntity);
        }
        const auto* other = recorded.FindEntity(entity.Name);
        for (auto& property : entity.Properties) {
            const auto* stated = other != nullptr ? other->FindProperty(property.Name) : nullptr;
            // Leaves a column type the context states itself untouched, so it is compared as
            // configured. Properties for which the recorded model has no entity, no property or no
            // column type are skipped too, as there is nothing to check the mapper against.
            if (property.ColumnType || stated == nullptr || !stated->ColumnType) continue;
            if (Sql::SqlServerTypeMapper::StoreType(entity, property) ==
                stated->ColumnType->Text()) {
                // Copied only after the mapper has independently produced the same text. On a
                // mismatch the column type stays unset, so the disagreement is not hidden from the
                // comparison.
                property.ColumnType = stated->ColumnType;
            }
        }
    }
    model.Annotations = recorded.Annotations;
    return model;
}

// The snapshot records the model the identity context configures.
TEST(ApplicationDbContextModelSnapshot, EqualsTheContextsConfiguredModel) {
    const auto snapshot = ApplicationDbContextModelSnapshot().GetModel();
    ModelComparer::Options options;
    // The context and the snapshot may list their parts in different orders, so only content is
    // compared here. The order of the snapshot's entity blocks has its own test below.
    options.CompareOrder = false;
    const auto context = AsRecorded(Identity::ApplicationDbContext::BuiltModel(), snapshot);
    EXPECT_EQ(ModelComparer::Describe(ModelComparer::Compare(context, snapshot, options)), "");
}

TEST(ApplicationDbContextModelSnapshot, DeclaresTheEntityBlocksInItsOwnOrder) {
    const auto snapshot = ApplicationDbContextModelSnapshot().GetModel();
    std::vector<std::string> tables;
    for (const auto& entity : snapshot.EntityTypes) tables.push_back(entity.TableName);
    namespace Tables = ServerModel::Names::Tables;
    const std::vector<std::string> expected{"DownloadClickEvents",
                                            "UserDeviceTokens",
                                            "InAppEventContents",
                                            "Zentra2026ContestEntries",
                                            std::string(Tables::Users),
                                            "RefreshTokens",
                                            "RevokedTokens",
                                            std::string(Tables::Roles),
                                            std::string(Tables::RoleClaims),
                                            std::string(Tables::UserClaims),
                                            std::string(Tables::UserLogins),
                                            std::string(Tables::UserRoles),
                                            std::string(Tables::UserTokens)};
    EXPECT_EQ(tables, expected);
}

// A migration only for building test chains.
class NamedMigration final : public ContextMigration<Identity::ApplicationDbContext> {
public:
    explicit NamedMigration(std::string id) : id_(std::move(id)) {}
    // The view points into id_, so it is valid only while the migration object lives.
    std::string_view Id() const override { return id_; }

protected:
    // With no operations and an empty target model, the identifier is the only thing that sets one
    // test migration apart from another.
    void Up(MigrationBuilder&) const override {}
    void Down(MigrationBuilder&) const override {}
    void BuildTargetModel(Modeling::ModelBuilder&) const override {}

private:
    std::string id_;
};

TEST(MigrationChain, RefusesMalformedAndUnorderedIdentifiers) {
    // The first five entries each hold one malformed id: too few digits, no underscore, nothing
    // after the underscore, a name starting with a digit, and a hyphen in the name. The last two
    // hold well-formed ids, so only their descending order or their repetition can be the reason
    // for refusal.
    const std::vector<std::vector<std::string>> refused{
        {"2024011_Short"},
        {"20240101000000Name"},
        {"20240101000000_"},
        {"20240101000000_1Name"},
        {"20240101000000_Bad-Name"},
        {"20240102000000_Later", "20240101000000_Earlier"},
        {"20240101000000_Same", "20240101000000_Same"},
    };
    for (const auto& ids : refused) {
        std::vector<std::unique_ptr<Migration>> migrations;
        for (const auto& id : ids) migrations.push_back(std::make_unique<NamedMigration>(id));
        // The chain takes ownership of the migrations and must throw while being constructed, so
        // no chain with bad ids ever exists.
        EXPECT_THROW(MigrationChain{std::move(migrations)}, MigrationError) << ids.front();
    }
}

struct ReplayRefusal {
    const char* Name;
    // Records the case's operation on an empty builder; replay happens later, in the test body.
    std::function<void(MigrationBuilder&)> State;

    // GoogleTest finds this function by argument-dependent lookup and prints the case name for the
    // parameter instead of its raw bytes.
    friend void PrintTo(const ReplayRefusal& c, std::ostream* os) { *os << c.Name; }
};

class ModelReplayerRefusal : public testing::TestWithParam<ReplayRefusal> {};

// An operation that does not fit the model it follows is a fault of the chain, never skipped.
TEST_P(ModelReplayerRefusal, Throws) {
    MigrationBuilder builder;
    // Runs outside the expected throw, so an exception raised while recording the operation would
    // not pass for a refusal by the replayer.
    GetParam().State(builder);
    // The cases are written against the last target model. A later migration that adds, drops or
    // renames one of the columns they mention can change what a case proves.
    const auto model = Chain().At(Chain().Size() - 1).TargetModel();
    EXPECT_THROW(ModelReplayer::Apply(model, builder.Operations()), MigrationError);
}

constexpr auto kUsers = ServerModel::Names::Tables::Users;

INSTANTIATE_TEST_SUITE_P(
    ModelReplayer, ModelReplayerRefusal,
    testing::Values(
        ReplayRefusal{"UnknownTable",
                      [](MigrationBuilder& b) { b.DropColumn({.Name = "Id", .Table = "Nope"}); }},
        ReplayRefusal{"TableInAnotherSchema",
                      [](MigrationBuilder& b) {
                          // Table and column are the ones other cases use as existing, which
                          // leaves the schema as the only mismatch.
                          b.DropColumn({.Name = "Prefix", .Table = kUsers, .Schema = "other"});
                      }},
        ReplayRefusal{"DropMissingColumn",
                      [](MigrationBuilder& b) {
                          b.DropColumn({.Name = "SupplementaryInfo", .Table = kUsers});
                      }},
        ReplayRefusal{"DropIndexedColumn",
                      [](MigrationBuilder& b) {
                          // Differs from the missing-column case in that the column is there; the
                          // index on it is what must block the drop.
                          b.DropColumn({.Name = "NormalizedEmail", .Table = kUsers});
                      }},
        ReplayRefusal{"AddExistingColumn",
                      [](MigrationBuilder& b) {
                          b.AddColumn<std::string>(
                              {.Name = "Prefix", .Table = kUsers, .Nullable = true});
                      }},
        ReplayRefusal{"RenameOntoExistingColumn",
                      [](MigrationBuilder& b) {
                          b.RenameColumn({.Name = "Prefix", .Table = kUsers, .NewName = "Gender"});
                      }},
        ReplayRefusal{
            "AlterWithAnotherRecordedNullability",
            [](MigrationBuilder& b) {
                // The operation claims the column was required before the change. The refusal
                // depends on the model recording it as nullable, so the stated old state has to be
                // checked, not just overwritten.
                b.AlterColumn<std::string>(
                    {.Name = "Prefix", .Table = kUsers, .Nullable = false, .OldNullable = false});
            }},
        ReplayRefusal{
            "AlterKeyToNullable",
            [](MigrationBuilder& b) {
                // Here the old nullability is stated as required, in keeping with a key column, so
                // the refusal has to come from making a key nullable.
                b.AlterColumn<std::string>(
                    {.Name = "Id", .Table = kUsers, .Nullable = true, .OldNullable = false});
            }},
        ReplayRefusal{"ComputedColumn", [](MigrationBuilder& b) {
                          b.AddColumn<std::string>({.Name = "Display",
                                                    .Table = kUsers,
                                                    .Nullable = true,
                                                    .ComputedColumnSql = Modeling::SqlFragment(
                                                        "[FirstName] + [LastName]")});
                      }}));

}  // namespace
}  // namespace Velmora::ServerModel::Migrations
