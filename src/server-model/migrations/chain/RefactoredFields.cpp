/*
 * Removes the columns SupplementaryDetail and SupplementaryInfo from the users table and can put
 * them back, though without their contents. The two columns come from the two migrations just
 * before this one, so a single revert here restores the schema that both had left.
 * BuildTargetModel describes the users and refresh-token tables after the removal and leaves the
 * rest of the model to TargetModelWriter.
 */
#include "server-model/migrations/chain/RefactoredFields.h"

#include <string>

#include "server-model/ModelNames.h"
#include "server-model/migrations/MigrationNames.h"
#include "server-model/migrations/chain/TargetModelWriter.h"

namespace Velmora::ServerModel::Migrations {
namespace {
namespace Types = Names::ColumnTypes;
constexpr auto kUsers = ServerModel::Names::Tables::Users;
}  // namespace

std::string_view RefactoredFields::Id() const {
    return Names::Ids::RefactoredFields;
}

// The text held in both columns is lost for good, since nothing copies it elsewhere first.
void RefactoredFields::Up(MigrationBuilder& builder) const {
    builder.DropColumn({.Name = Names::Columns::SupplementaryDetail, .Table = kUsers});
    builder.DropColumn({.Name = Names::Columns::SupplementaryInfo, .Table = kUsers});
}

void RefactoredFields::Down(MigrationBuilder& builder) const {
    // Comes back with the same type and nullability as before. It has to be nullable, because the
    // rows present at that moment have no value to put in it.
    builder.AddColumn<std::string>({.Name = Names::Columns::SupplementaryDetail,
                                    .Table = kUsers,
                                    .Type = Types::NVarCharMax,
                                    .Nullable = true});
    builder.AddColumn<std::string>({.Name = Names::Columns::SupplementaryInfo,
                                    .Table = kUsers,
                                    .Type = Types::NVarCharMax,
                                    .Nullable = true});
}

void RefactoredFields::BuildTargetModel(Modeling::ModelBuilder& builder) const {
    using enum Modeling::ValueKind;
    using enum Nullability;
    using enum ColumnRole;
    // Twenty columns: the sixteen of the baseline plus FirstName, FullName, LastName and Prefix.
    // The two columns dropped by Up must not appear here, or the model would describe columns that
    // the table no longer has.
    static constexpr TargetColumn kUserColumns[] = {
        {"Id", String, Types::NVarChar450, Required},
        {"AccessFailedCount", Int32, Types::Int, Required},
        {"ConcurrencyStamp", String, Types::NVarCharMax, Optional, std::nullopt, ConcurrencyToken},
        {"Email", String, Types::NVarChar256, Optional, 256},
        {"EmailConfirmed", Bool, Types::Bit, Required},
        {"ExternalUserId", String, Types::NVarCharMax, Optional},
        {"FirstName", String, Types::NVarCharMax, Optional},
        {"FullName", String, Types::NVarCharMax, Optional},
        {"LastName", String, Types::NVarCharMax, Optional},
        {"LockoutEnabled", Bool, Types::Bit, Required},
        {"LockoutEnd", DateTimeOffset, Types::DateTimeOffset, Optional},
        {"NormalizedEmail", String, Types::NVarChar256, Optional, 256},
        {"NormalizedUserName", String, Types::NVarChar256, Optional, 256},
        {"PasswordHash", String, Types::NVarCharMax, Optional},
        {"PhoneNumber", String, Types::NVarCharMax, Optional},
        {"PhoneNumberConfirmed", Bool, Types::Bit, Required},
        {"Prefix", String, Types::NVarCharMax, Optional},
        {"SecurityStamp", String, Types::NVarCharMax, Optional},
        {"TwoFactorEnabled", Bool, Types::Bit, Required},
        {"UserName", String, Types::NVarChar256, Optional, 256},
    };
    // Identical to the baseline list, since no step up to this one changes the refresh tokens.
    static constexpr TargetColumn kRefreshTokenColumns[] = {
        {"Id", Int32, Types::Int, Required, std::nullopt, IdentityKey},
        {Names::Columns::DeviceId, String, Types::NVarCharMax, Required},
        {"ExpiryDate", DateTime, Types::DateTime2, Required},
        {"IsRevoked", Bool, Types::Bit, Required},
        {"Token", String, Types::NVarCharMax, Required},
        {"UserId", String, Types::NVarCharMax, Required},
    };
    TargetModelWriter::Write(builder, Names::ProductVersions::V2, kUserColumns,
                             kRefreshTokenColumns);
}

}  // namespace Velmora::ServerModel::Migrations
