/*
 * Builds the command list for one migration without executing anything. Both directions wrap the
 * generated operations and the matching history change in the same transaction frame, and differ
 * in the model they give the generator: the one the database has before the commands run.
 */
#include "server-model/migrations/MigrationScript.h"

#include <utility>
#include <variant>

#include "server-model/migrations/MigrationNames.h"

namespace Velmora::ServerModel::Migrations {
namespace {

std::vector<std::string> InTransaction(const IMigrationSqlGenerator& generator,
                                       std::vector<std::string> operations,
                                       std::string historyChange) {
    std::vector<std::string> commands{generator.BeginTransaction()};
    for (auto& command : operations) commands.push_back(std::move(command));
    // The history change comes before the commit, so that it takes effect together with the
    // operations or not at all. Three operation commands thus give a list of six.
    commands.push_back(std::move(historyChange));
    commands.push_back(generator.CommitTransaction());
    return commands;
}

}  // namespace

std::string MigrationScript::ProductVersionOf(const Modeling::Model& model) {
    const auto* annotation = model.FindAnnotation(Names::Annotations::ProductVersion);
    if (!annotation) return {};
    // An annotation whose value is not text is treated like a missing one.
    const auto* text = std::get_if<std::string>(&annotation->Value);
    return text ? *text : std::string();
}

std::vector<std::string> MigrationScript::Up(const MigrationChain& chain, std::size_t index,
                                             const IMigrationSqlGenerator& generator) {
    const auto& migration = chain.At(index);
    // The operations are generated against the previous model, but the history row records the
    // product version of the model they lead to.
    return InTransaction(
        generator, generator.Generate(migration.UpOperations(), chain.ModelBefore(index)),
        generator.InsertHistoryRow(migration.Id(), ProductVersionOf(migration.TargetModel())));
}

std::vector<std::string> MigrationScript::Down(const MigrationChain& chain, std::size_t index,
                                               const IMigrationSqlGenerator& generator) {
    const auto& migration = chain.At(index);
    // A revert starts from the migration's own target model, since that is the state its Up left
    // behind.
    return InTransaction(generator,
                         generator.Generate(migration.DownOperations(), migration.TargetModel()),
                         generator.DeleteHistoryRow(migration.Id()));
}

}  // namespace Velmora::ServerModel::Migrations
