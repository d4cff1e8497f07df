/*
 * Gives the migration chain its starting point without changing the database. Only Id and
 * BuildTargetModel carry content; Up and Down send nothing to the builder. As no table is created
 * here, the steps that follow, which add columns to the users table, work only on a database where
 * the baseline tables are already present.
 */
#include "server-model/migrations/chain/InitialSchema.h"

#include "server-model/migrations/MigrationNames.h"
#include "server-model/migrations/chain/TargetModelWriter.h"

namespace Velmora::ServerModel::Migrations {
namespace {
namespace Types = Names::ColumnTypes;
}  // namespace

std::string_view InitialSchema::Id() const {
    return Names::Ids::InitialSchema;
}

void InitialSchema::Up(MigrationBuilder&) const {
    // The baseline tables exist already: applying this migration only records it.
}

void InitialSchema::Down(MigrationBuilder&) const {
    // The baseline tables stay, with their rows: reverting this migration only
    // forgets it.
}

void InitialSchema::BuildTargetModel(Modeling::ModelBuilder& builder) const {
    using enum Modeling::ValueKind;
    using enum Nullability;
    using enum ColumnRole;
    // Sixteen columns, with no names, birth date or preferences yet. Editing a row alters only the
    // description of the starting point, never the table itself.
    static constexpr TargetColumn kUserColumns[] = {
        {"Id", String, Types::NVarChar450, Required},
        {"AccessFailedCount", Int32, Types::Int, Required},
        {"ConcurrencyStamp", String, Types::NVarCharMax, Optional, std::nullopt, ConcurrencyToken},
        {"Email", String, Types::NVarChar256, Optional, 256},
        {"EmailConfirmed", Bool, Types::Bit, Required},
        {"ExternalUserId", String, Types::NVarCharMax, Optional},
        {"LockoutEnabled", Bool, Types::Bit, Required},
        {"LockoutEnd", DateTimeOffset, Types::DateTimeOffset, Optional},
        {"NormalizedEmail", String, Types::NVarChar256, Optional, 256},
        {"NormalizedUserName", String, Types::NVarChar256, Optional, 256},
        {"PasswordHash", String, Types::NVarCharMax, Optional},
        {"PhoneNumber", String, Types::NVarCharMax, Optional},
        {"PhoneNumberConfirmed", Bool, Types::Bit, Required},
        {"SecurityStamp", String, Types::NVarCharMax, Optional},
        {"TwoFactorEnabled", Bool, Types::Bit, Required},
        {"UserName", String, Types::NVarChar256, Optional, 256},
    };
    // DeviceId is the column that later models list as AppType. The IdentityKey role on Id makes
    // the writer call UseIdentityColumn, so the database numbers the rows.
    static constexpr TargetColumn kRefreshTokenColumns[] = {
        {"Id", Int32, Types::Int, Required, std::nullopt, IdentityKey},
        {Names::Columns::DeviceId, String, Types::NVarCharMax, Required},
        {"ExpiryDate", DateTime, Types::DateTime2, Required},
        {"IsRevoked", Bool, Types::Bit, Required},
        {"Token", String, Types::NVarCharMax, Required},
        {"UserId", String, Types::NVarCharMax, Required},
    };
    // The writer adds the revoked tokens and the six identity platform tables to the two lists
    // above, which gives the nine tables of the baseline.
    TargetModelWriter::Write(builder, Names::ProductVersions::V1, kUserColumns,
                             kRefreshTokenColumns);
}

}  // namespace Velmora::ServerModel::Migrations
