/*
 * Builds the ordered list of identity store migrations once and hands out the same read-only chain
 * on each call. Create makes one object per step and moves the list into a MigrationChain, which a
 * static local in IdentityStoreChain::Migrations then keeps. The position in the list matters,
 * because later steps drop, rename or alter columns that earlier ones brought in.
 */
#include "server-model/migrations/chain/IdentityStoreChain.h"

#include <memory>
#include <vector>

#include "server-model/migrations/chain/AddUserProfileFields.h"
#include "server-model/migrations/chain/AddUserProfileFieldsV2.h"
#include "server-model/migrations/chain/AddedBirthdateField.h"
#include "server-model/migrations/chain/AddedLastLoginDateField.h"
#include "server-model/migrations/chain/AddedMemberCategoryField.h"
#include "server-model/migrations/chain/AddedNewDemographicAndMembershipFields.h"
#include "server-model/migrations/chain/AddedPreferenceFields.h"
#include "server-model/migrations/chain/AddedPreferredLanguageColumn.h"
#include "server-model/migrations/chain/AddedRefreshTokenRowVersion.h"
#include "server-model/migrations/chain/DateCreateField.h"
#include "server-model/migrations/chain/DateCreatedField.h"
#include "server-model/migrations/chain/DateCreatedRequiredField.h"
#include "server-model/migrations/chain/DateCreatedRequiredForRealField.h"
#include "server-model/migrations/chain/InitialSchema.h"
#include "server-model/migrations/chain/RefactoredFields.h"
#include "server-model/migrations/chain/RefreshTokenIdempotentSupport.h"
#include "server-model/migrations/chain/RemovedBirthdateFieldType.h"
#include "server-model/migrations/chain/RenamedDeviceIdToAppType.h"
#include "server-model/migrations/chain/RenamedMemberTypeField.h"

namespace Velmora::ServerModel::Migrations {
namespace {

MigrationChain Create() {
    // Filled by push_back because a braced initializer list would have to copy its elements, and a
    // unique_ptr can only be moved.
    std::vector<std::unique_ptr<Migration>> migrations;
    migrations.push_back(std::make_unique<InitialSchema>());
    migrations.push_back(std::make_unique<AddUserProfileFields>());
    migrations.push_back(std::make_unique<AddUserProfileFieldsV2>());
    // Drops the two Supplementary columns, so it has to follow both steps above, which add one
    // each.
    migrations.push_back(std::make_unique<RefactoredFields>());
    migrations.push_back(std::make_unique<AddedLastLoginDateField>());
    migrations.push_back(std::make_unique<AddedNewDemographicAndMembershipFields>());
    migrations.push_back(std::make_unique<RenamedMemberTypeField>());
    // Removes the integer birth date that came in two steps earlier; the next step adds the date
    // and time column in its place.
    migrations.push_back(std::make_unique<RemovedBirthdateFieldType>());
    migrations.push_back(std::make_unique<AddedBirthdateField>());
    migrations.push_back(std::make_unique<AddedMemberCategoryField>());
    migrations.push_back(std::make_unique<DateCreatedField>());
    migrations.push_back(std::make_unique<DateCreatedRequiredField>());
    migrations.push_back(std::make_unique<DateCreateField>());
    migrations.push_back(std::make_unique<DateCreatedRequiredForRealField>());
    migrations.push_back(std::make_unique<RefreshTokenIdempotentSupport>());
    migrations.push_back(std::make_unique<RenamedDeviceIdToAppType>());
    migrations.push_back(std::make_unique<AddedRefreshTokenRowVersion>());
    migrations.push_back(std::make_unique<AddedPreferenceFields>());
    migrations.push_back(std::make_unique<AddedPreferredLanguageColumn>());
    return MigrationChain(std::move(migrations));
}

}  // namespace

const MigrationChain& IdentityStoreChain::Migrations() {
    // Built on the first call. C++ lets only one thread run the initialisation while others wait,
    // and if Create throws, the next call tries again.
    static const MigrationChain chain = Create();
    return chain;
}

}  // namespace Velmora::ServerModel::Migrations
