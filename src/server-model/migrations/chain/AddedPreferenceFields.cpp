/*
 * Adds three optional text columns for chat and output preferences to the users table, drops them
 * again on revert, and states the whole model that holds once the step is applied. Up and Down act
 * on the database, while BuildTargetModel only describes the result, so a change to one side needs
 * the matching change to the other. The two column lists go to TargetModelWriter, which adds the
 * parts that do not vary between migrations.
 */
#include "server-model/migrations/chain/AddedPreferenceFields.h"

#include <string>

#include "server-model/ModelNames.h"
#include "server-model/migrations/MigrationNames.h"
#include "server-model/migrations/chain/TargetModelWriter.h"

namespace Velmora::ServerModel::Migrations {
namespace {
namespace Types = Names::ColumnTypes;
constexpr auto kUsers = ServerModel::Names::Tables::Users;
}  // namespace

std::string_view AddedPreferenceFields::Id() const {
    return Names::Ids::AddedPreferenceFields;
}

void AddedPreferenceFields::Up(MigrationBuilder& builder) const {
    // All three columns are nullable because existing users have no value for them and no default
    // is given. SQL Server refuses to add a required column without a default to a table that
    // holds rows.
    builder.AddColumn<std::string>({.Name = "CustomOutputFormatInstruction",
                                    .Table = kUsers,
                                    .Type = Types::NVarCharMax,
                                    .Nullable = true});
    builder.AddColumn<std::string>({.Name = "PreferredChatLanguage",
                                    .Table = kUsers,
                                    .Type = Types::NVarCharMax,
                                    .Nullable = true});
    builder.AddColumn<std::string>({.Name = "PreferredOutputFormat",
                                    .Table = kUsers,
                                    .Type = Types::NVarCharMax,
                                    .Nullable = true});
}

// Reverting discards the preferences stored so far: running Up again brings the columns back, but
// filled with nulls.
void AddedPreferenceFields::Down(MigrationBuilder& builder) const {
    builder.DropColumn({.Name = "CustomOutputFormatInstruction", .Table = kUsers});
    builder.DropColumn({.Name = "PreferredChatLanguage", .Table = kUsers});
    builder.DropColumn({.Name = "PreferredOutputFormat", .Table = kUsers});
}

void AddedPreferenceFields::BuildTargetModel(Modeling::ModelBuilder& builder) const {
    using enum Modeling::ValueKind;
    using enum Nullability;
    using enum ColumnRole;
    // The list holds every users column, not just the new ones, and a new row goes to its place by
    // name: CustomOutputFormatInstruction falls between Country and DateCreated. Fields are
    // positional, so std::nullopt stands in for the length wherever a role follows, as for
    // ConcurrencyStamp.
    static constexpr TargetColumn kUserColumns[] = {
        {"Id", String, Types::NVarChar450, Required},
        {"AccessFailedCount", Int32, Types::Int, Required},
        {"BirthDate", DateTime, Types::DateTime2, Optional},
        {"ConcurrencyStamp", String, Types::NVarCharMax, Optional, std::nullopt, ConcurrencyToken},
        {"Country", String, Types::NVarCharMax, Optional},
        {"CustomOutputFormatInstruction", String, Types::NVarCharMax, Optional},
        {"DateCreated", DateTime, Types::DateTime2, Required},
        {"Email", String, Types::NVarChar256, Optional, 256},
        {"EmailConfirmed", Bool, Types::Bit, Required},
        {"ExternalUserId", String, Types::NVarCharMax, Optional},
        {"FirstName", String, Types::NVarCharMax, Optional},
        {"FullName", String, Types::NVarCharMax, Optional},
        {"Gender", String, Types::NVarCharMax, Optional},
        {"LastLoginDate", DateTime, Types::DateTime2, Required},
        {"LastName", String, Types::NVarCharMax, Optional},
        {"LockoutEnabled", Bool, Types::Bit, Required},
        {"LockoutEnd", DateTimeOffset, Types::DateTimeOffset, Optional},
        {"MemberCategory", String, Types::NVarCharMax, Optional},
        {"MemberType", String, Types::NVarCharMax, Optional},
        {"NormalizedEmail", String, Types::NVarChar256, Optional, 256},
        {"NormalizedUserName", String, Types::NVarChar256, Optional, 256},
        {"PasswordHash", String, Types::NVarCharMax, Optional},
        {"PhoneNumber", String, Types::NVarCharMax, Optional},
        {"PhoneNumberConfirmed", Bool, Types::Bit, Required},
        {"PreferredChatLanguage", String, Types::NVarCharMax, Optional},
        {"PreferredOutputFormat", String, Types::NVarCharMax, Optional},
        {"Prefix", String, Types::NVarCharMax, Optional},
        {"ProfessionalCategories", String, Types::NVarCharMax, Optional},
        {"SecurityStamp", String, Types::NVarCharMax, Optional},
        {"StateProvince", String, Types::NVarCharMax, Optional},
        {"TwoFactorEnabled", Bool, Types::Bit, Required},
        {"UserName", String, Types::NVarChar256, Optional, 256},
    };
    // Up leaves this table alone, yet its columns are restated because the writer takes both
    // lists. Compared with the baseline, DeviceId has become AppType, and
    // ReplacedByRefreshTokenId, RevokedAt and RowVersion have been added. In the RowVersion row
    // the word is in turn the property name, the column type and the role that makes the writer
    // call IsRowVersion.
    static constexpr TargetColumn kRefreshTokenColumns[] = {
        {"Id", Int32, Types::Int, Required, std::nullopt, IdentityKey},
        {"AppType", String, Types::NVarCharMax, Required},
        {"ExpiryDate", DateTime, Types::DateTime2, Required},
        {"IsRevoked", Bool, Types::Bit, Required},
        {"ReplacedByRefreshTokenId", Int32, Types::Int, Optional},
        {"RevokedAt", DateTime, Types::DateTime2, Optional},
        {"RowVersion", Bytes, Types::RowVersion, Required, std::nullopt, RowVersion},
        {"Token", String, Types::NVarCharMax, Required},
        {"UserId", String, Types::NVarCharMax, Required},
    };
    TargetModelWriter::Write(builder, Names::ProductVersions::V5, kUserColumns,
                             kRefreshTokenColumns);
}

}  // namespace Velmora::ServerModel::Migrations
