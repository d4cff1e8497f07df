#pragma once

#include <cstdint>
#include <string_view>

#include "server-model/modeling/DateTime.h"
#include "server-model/modeling/SqlFragment.h"

// The literals of the identity store's schema history: migration identifiers,
// the model's annotation names and product versions, the model names of its
// entity types, the column types that its models and operations state, the
// stored names of columns that were later renamed or dropped, and the names the
// migration engine uses in the database. Table, index and filter texts shared
// with the main schema live in server-model/ModelNames.h.
namespace Velmora::ServerModel::Migrations::Names {

// Migration identifiers: a UTC time stamp (yyyyMMddHHmmss) and the migration's
// name. They sort in chain order and never change once a database has recorded
// them.
namespace Ids {
inline constexpr std::string_view InitialSchema = "20230905101500_InitialSchema";
inline constexpr std::string_view AddUserProfileFields = "20230912143000_AddUserProfileFields";
inline constexpr std::string_view AddUserProfileFieldsV2 = "20230914091500_AddUserProfileFieldsV2";
inline constexpr std::string_view RefactoredFields = "20230920160000_RefactoredFields";
inline constexpr std::string_view AddedLastLoginDateField =
    "20231002113000_AddedLastLoginDateField";
inline constexpr std::string_view AddedNewDemographicAndMembershipFields =
    "20231016094500_AddedNewDemographicAndMembershipFields";
inline constexpr std::string_view RenamedMemberTypeField = "20231018150000_RenamedMemberTypeField";
inline constexpr std::string_view RemovedBirthdateFieldType =
    "20231023100000_RemovedBirthdateFieldType";
inline constexpr std::string_view AddedBirthdateField = "20231023103000_AddedBirthdateField";
inline constexpr std::string_view AddedMemberCategoryField =
    "20231106141500_AddedMemberCategoryField";
inline constexpr std::string_view DateCreatedField = "20231120090000_DateCreatedField";
inline constexpr std::string_view DateCreatedRequiredField =
    "20231121113000_DateCreatedRequiredField";
inline constexpr std::string_view DateCreateField = "20231204160000_DateCreateField";
inline constexpr std::string_view DateCreatedRequiredForRealField =
    "20231205093000_DateCreatedRequiredForRealField";
inline constexpr std::string_view RefreshTokenIdempotentSupport =
    "20240212101500_RefreshTokenIdempotentSupport";
inline constexpr std::string_view RenamedDeviceIdToAppType =
    "20240408143000_RenamedDeviceIdToAppType";
inline constexpr std::string_view AddedRefreshTokenRowVersion =
    "20240617090000_AddedRefreshTokenRowVersion";
inline constexpr std::string_view AddedPreferenceFields = "20241007113000_AddedPreferenceFields";
inline constexpr std::string_view AddedPreferredLanguageColumn =
    "20250113150000_AddedPreferredLanguageColumn";
}  // namespace Ids

// Model-wide annotations: the version of the model layer that wrote a model,
// the longest name it gives a database object, and the identity-column defaults
// of its integer keys.
namespace Annotations {
inline constexpr std::string_view ProductVersion = "Model:ProductVersion";
inline constexpr std::string_view MaxIdentifierLength = "Model:MaxIdentifierLength";
inline constexpr std::string_view IdentitySeed = "Model:IdentityColumnSeed";
inline constexpr std::string_view IdentityIncrement = "Model:IdentityColumnIncrement";

inline constexpr std::int32_t MaxIdentifierLengthValue = 128;
inline constexpr std::int64_t IdentitySeedValue = 1;
inline constexpr std::int32_t IdentityIncrementValue = 1;
}  // namespace Annotations

// The product-version values along the chain (1 to 6) and of the current model.
namespace ProductVersions {
inline constexpr std::string_view V1 = "1.0.0";
inline constexpr std::string_view V2 = "1.1.0";
inline constexpr std::string_view V3 = "1.2.0";
inline constexpr std::string_view V4 = "1.3.0";
inline constexpr std::string_view V5 = "1.4.0";
inline constexpr std::string_view V6 = "1.4.1";
inline constexpr std::string_view Current = "1.5.0";
}  // namespace ProductVersions

// Entity types by their full type names: the identity store's own types, and
// the role and link types of the identity store base (all with text keys).
namespace Entities {
inline constexpr std::string_view ApplicationUser = "Velmora.ClassLibrary.Identity.ApplicationUser";
inline constexpr std::string_view RefreshToken = "Velmora.ClassLibrary.Identity.RefreshToken";
inline constexpr std::string_view RevokedToken = "Velmora.ClassLibrary.Identity.RevokedToken";
inline constexpr std::string_view DownloadClickEvent =
    "Velmora.ClassLibrary.Identity.DownloadClickEvent";
inline constexpr std::string_view UserDeviceToken = "Velmora.ClassLibrary.Identity.UserDeviceToken";
inline constexpr std::string_view InAppEventContent =
    "Velmora.ClassLibrary.Identity.InAppEventContent";
inline constexpr std::string_view Zentra2026ContestEntry =
    "Velmora.ClassLibrary.Identity.Zentra2026ContestEntry";

inline constexpr std::string_view IdentityRole = "Velmora.ServerModel.IdentityStore.IdentityRole";
inline constexpr std::string_view IdentityRoleClaim =
    "Velmora.ServerModel.IdentityStore.IdentityRoleClaim<string>";
inline constexpr std::string_view IdentityUserClaim =
    "Velmora.ServerModel.IdentityStore.IdentityUserClaim<string>";
inline constexpr std::string_view IdentityUserLogin =
    "Velmora.ServerModel.IdentityStore.IdentityUserLogin<string>";
inline constexpr std::string_view IdentityUserRole =
    "Velmora.ServerModel.IdentityStore.IdentityUserRole<string>";
inline constexpr std::string_view IdentityUserToken =
    "Velmora.ServerModel.IdentityStore.IdentityUserToken<string>";
}  // namespace Entities

// The identity store's own tables (each named after its entity set).
namespace Tables {
inline constexpr std::string_view RefreshTokens = "RefreshTokens";
inline constexpr std::string_view RevokedTokens = "RevokedTokens";
inline constexpr std::string_view DownloadClickEvents = "DownloadClickEvents";
inline constexpr std::string_view UserDeviceTokens = "UserDeviceTokens";
inline constexpr std::string_view InAppEventContents = "InAppEventContents";
inline constexpr std::string_view Zentra2026ContestEntries = "Zentra2026ContestEntries";
}  // namespace Tables

// Stored names of columns that a later migration renamed or dropped.
namespace Columns {
inline constexpr std::string_view SupplementaryInfo = "SupplementaryInfo";
inline constexpr std::string_view SupplementaryDetail = "SupplementaryDetail";
inline constexpr std::string_view MembershipType = "MembershipType";
inline constexpr std::string_view DeviceId = "DeviceId";
}  // namespace Columns

// SQL Server column types as the identity store's models and operations state
// them.
namespace ColumnTypes {
using Modeling::SqlFragment;
inline constexpr SqlFragment NVarCharMax{"nvarchar(max)"};
inline constexpr SqlFragment NVarChar450{"nvarchar(450)"};
inline constexpr SqlFragment NVarChar256{"nvarchar(256)"};
inline constexpr SqlFragment NVarChar512{"nvarchar(512)"};
inline constexpr SqlFragment NVarChar100{"nvarchar(100)"};
inline constexpr SqlFragment NVarChar80{"nvarchar(80)"};
inline constexpr SqlFragment NVarChar64{"nvarchar(64)"};
inline constexpr SqlFragment NVarChar60{"nvarchar(60)"};
inline constexpr SqlFragment NVarChar50{"nvarchar(50)"};
inline constexpr SqlFragment NVarChar40{"nvarchar(40)"};
inline constexpr SqlFragment NVarChar20{"nvarchar(20)"};
inline constexpr SqlFragment NVarChar16{"nvarchar(16)"};
inline constexpr SqlFragment NVarChar10{"nvarchar(10)"};
inline constexpr SqlFragment Int{"int"};
inline constexpr SqlFragment TinyInt{"tinyint"};
inline constexpr SqlFragment Bit{"bit"};
inline constexpr SqlFragment DateTime2{"datetime2"};
inline constexpr SqlFragment DateTimeOffset{"datetimeoffset"};
inline constexpr SqlFragment RowVersion{"rowversion"};
}  // namespace ColumnTypes

// The smallest date and time, 0001-01-01 00:00:00.000: the value that rows take
// when a migration makes a date column required.
inline constexpr Modeling::DateTime SmallestDateTime{1, 1, 1, 0, 0, 0, 0};

// What the migration engine keeps in the database: the history table, and the
// application lock that lets one engine at a time migrate a database (SQL
// Server resource name; PostgreSQL advisory-lock key, the resource name's first
// eight bytes read as a big-endian integer).
namespace History {
inline constexpr std::string_view Table = "__MigrationHistory";
inline constexpr std::string_view MigrationIdColumn = "MigrationId";
inline constexpr std::string_view ProductVersionColumn = "ProductVersion";
inline constexpr int MigrationIdLength = 150;
inline constexpr int ProductVersionLength = 32;
inline constexpr std::string_view LockResource = "VelmoraSchemaMigration";
inline constexpr std::int64_t LockKey = 0x56656c6d6f726153;  // "VelmoraS"
}  // namespace History

}  // namespace Velmora::ServerModel::Migrations::Names
