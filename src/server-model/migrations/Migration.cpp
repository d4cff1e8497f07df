/*
 * Runs a migration's virtual declarations against a fresh builder on each call, so no result
 * depends on an earlier call.
 */
#include "server-model/migrations/Migration.h"

namespace Velmora::ServerModel::Migrations {

std::string_view Migration::Name() const {
    const auto id = Id();
    const auto separator = id.find('_');
    // Only the first underscore splits: A_B_C gives B_C, and an identifier without one is returned
    // whole.
    return separator == std::string_view::npos ? id : id.substr(separator + 1);
}

std::vector<MigrationOperation> Migration::UpOperations() const {
    MigrationBuilder builder;
    Up(builder);
    return builder.Operations();
}

std::vector<MigrationOperation> Migration::DownOperations() const {
    MigrationBuilder builder;
    Down(builder);
    return builder.Operations();
}

Modeling::Model Migration::TargetModel() const {
    Modeling::ModelBuilder builder;
    BuildTargetModel(builder);
    return builder.Build();
}

}  // namespace Velmora::ServerModel::Migrations
