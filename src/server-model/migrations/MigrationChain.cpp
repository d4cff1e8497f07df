/*
 * Checks a list of migrations once, while the chain is built, and afterwards answers lookups on it
 * by position or identifier. The constructor tests each identifier's form before comparing it with
 * its predecessor, and throws on the first bad entry, so no chain exists over a bad list. The
 * lookups rely on this: entries are not null, and an identifier matches at most one index.
 */
#include "server-model/migrations/MigrationChain.h"

#include <string>

#include "server-model/migrations/MigrationError.h"
#include "server-model/migrations/MigrationNames.h"

namespace Velmora::ServerModel::Migrations {
namespace {

constexpr std::size_t kStampLength = 14;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool MigrationChain::IsWellFormedId(std::string_view id) {
    // The shortest form is 14 digits, an underscore and one letter, 16 characters in all, which
    // also keeps the fixed positions read below in range. The digits are not checked as a calendar
    // date.
    if (id.size() < kStampLength + 2 || id.size() > Names::History::MigrationIdLength) return false;
    for (std::size_t i = 0; i < kStampLength; ++i) {
        if (!IsDigit(id[i])) return false;
    }
    if (id[kStampLength] != '_' || !IsLetter(id[kStampLength + 1])) return false;
    for (char c : id.substr(kStampLength + 1)) {
        if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
    }
    return true;
}

MigrationChain::MigrationChain(std::vector<std::unique_ptr<Migration>> migrations)
    : migrations_(std::move(migrations)) {
    std::string_view previous;
    for (const auto& migration : migrations_) {
        if (!migration) throw MigrationError("a migration chain holds an empty entry");
        const auto id = migration->Id();
        if (!IsWellFormedId(id)) {
            throw MigrationError("malformed migration identifier '" + std::string(id) + "'");
        }
        // An empty previous marks the first entry, since a well-formed identifier is never empty.
        // Equal identifiers are refused too.
        if (!previous.empty() && id <= previous) {
            throw MigrationError("migration '" + std::string(id) + "' does not sort after '" +
                                 std::string(previous) + "'");
        }
        previous = id;
    }
}

std::optional<std::size_t> MigrationChain::IndexOf(std::string_view id) const {
    for (std::size_t i = 0; i < migrations_.size(); ++i) {
        if (migrations_[i]->Id() == id) return i;
    }
    return std::nullopt;
}

std::size_t MigrationChain::RequireIndex(std::string_view id) const {
    if (const auto index = IndexOf(id)) return *index;
    throw MigrationError("no migration '" + std::string(id) + "' in the chain");
}

Modeling::Model MigrationChain::ModelBefore(std::size_t index) const {
    // Index 0 has no predecessor, and subtracting 1 from it would wrap around.
    if (index == 0) return Modeling::Model{};
    return At(index - 1).TargetModel();
}

}  // namespace Velmora::ServerModel::Migrations
